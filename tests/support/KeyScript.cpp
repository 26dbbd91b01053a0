/*
 * Walks the script left to right, pressing at each position the first listed named key whose name
 * starts there, otherwise typing that one character; the list's order settles overlapping names.
 */
#include "KeyScript.h"

#include <QTest>

#include <algorithm>

void typeScript(QWidget *widget, const QString &script, const QList<NamedKey> &keys)
{
    for (qsizetype i = 0; i < script.size();) {
        const auto key = std::find_if(keys.begin(), keys.end(), [&](const NamedKey &k) {
            return QStringView(script).mid(i).startsWith(k.name);
        });
        if (key != keys.end()) {
            QTest::keyClick(widget, Qt::Key(key->key), Qt::KeyboardModifiers(key->modifiers));
            i += key->name.size();
        } else {
            QTest::keyClicks(widget, script.mid(i, 1));
            ++i;
        }
    }
}

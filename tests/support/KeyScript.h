#pragma once

#include <QList>
#include <QString>

class QWidget;

// A key a script names, such as "<BS>", with the modifiers it is pressed with.
struct NamedKey {
    QString name;
    int key;
    int modifiers = 0;
};

// Presses a script's keys on the widget: each named key as that key, any other character as
// typed text.
void typeScript(QWidget *widget, const QString &script, const QList<NamedKey> &keys);

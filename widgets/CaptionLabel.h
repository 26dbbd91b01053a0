#pragma once

#include <QHash>
#include <QLabel>
#include <QSize>

// A label that sizes itself to its text. Measuring text is the dearest part of showing a
// reading, and a scale's readings come in few shapes, so sizes are kept by text.
class CaptionLabel : public QLabel {
public:
    explicit CaptionLabel(QWidget *parent = nullptr);

    void setCaption(const QString &text);

protected:
    void changeEvent(QEvent *event) override;

private:
    QHash<QString, QSize> m_sizes;
};

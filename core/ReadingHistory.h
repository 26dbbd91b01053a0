#pragma once

#include "LineObserver.h"

#include <QDateTime>
#include <QString>

#include <deque>

// The last readings with what became of them, for the bench's chart and the report.
struct HeardEntry {
    QDateTime at;
    QString reading; // its start, as the scale sent it
    bool cleaned = false;
    bool isNumber = false; // the cleaned text read as a number, 0 included
    long double number = 0;
    bool compatible = false;
    ReadingCount count = ReadingCount::Counted;
};

class ReadingHistory {
public:
    explicit ReadingHistory(qsizetype capacity = 600) : m_capacity(capacity) {}
    void add(HeardEntry entry);
    void clear() { m_entries.clear(); }
    const std::deque<HeardEntry> &entries() const { return m_entries; }

private:
    qsizetype m_capacity;
    std::deque<HeardEntry> m_entries;
};

#include "ReadingHistory.h"

#include <utility>

namespace {

// A reading of megabytes is kept by its start only.
constexpr qsizetype kKeptCharacters = 80;

} // namespace

void ReadingHistory::add(HeardEntry entry)
{
    entry.reading.truncate(kKeptCharacters);
    m_entries.push_back(std::move(entry));
    while (qsizetype(m_entries.size()) > m_capacity)
        m_entries.pop_front();
}

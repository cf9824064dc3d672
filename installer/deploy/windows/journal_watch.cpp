/*
 * The library's empty hook: a run goes straight on after each flush.
 */
#include "installer/deploy/windows/journal_watch.hpp"

void journal_records_written(std::string_view) {}

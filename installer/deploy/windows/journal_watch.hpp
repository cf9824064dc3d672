#pragma once
// Called once records written to the journal are on the disk. It does
// nothing in the programs. The end-to-end tests link a version of their own
// (tools/hold_at_record.cpp) that holds the run right there, so that a test
// reaches a moment of a run by holding the run at it, not by racing it.
// Alone in its source, so that a program linked with that version never
// pulls this one from the library.
#include <string_view>

void journal_records_written(std::string_view records);

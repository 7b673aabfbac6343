#pragma once

namespace orv {

// What an input block is opened for. For a new entry it decides which
// article is preselected; it is not stored with the entry.
enum class HourEntryType { work, holiday, absence };

} // namespace orv

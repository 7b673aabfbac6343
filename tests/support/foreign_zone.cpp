/*
 * Changes the process's time zone through TZ, which tzset() then rereads.
 */
#include "support/foreign_zone.h"

#include <ctime>

namespace orv::test {

void setMachineTimeZone(const char* ianaId) {
    qputenv("TZ", ianaId);
    tzset();
}

} // namespace orv::test

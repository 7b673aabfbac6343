#include "fuzz_support.h"

#include <cstdio>
#include <cstdlib>

#include <QtGlobal>

#include <google/protobuf/stubs/logging.h>

namespace orv::fuzz {

void setUp() {
    // No application object on purpose: without one the log keeps no
    // queue of entries for upload, which would grow with every logged
    // failure and make the fuzzer look for a leak after each run.
    static const bool quiet = [] {
        qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString&) {});
        google::protobuf::SetLogHandler(nullptr);
        return true;
    }();
    (void)quiet;
}

void violated(const char* what) {
    std::fprintf(stderr, "property violated: %s\n", what);
    std::abort();
}

} // namespace orv::fuzz

/*
 * Keeps the ordered table of sample modules, runs their install functions in that order, and
 * derives a repeatable random source from a module's name.
 */
#include "devserver/sample/sample.h"

namespace orv::devserver {

const std::vector<SampleModule>& sampleModules() {
    static const std::vector<SampleModule> modules{
        {"core", &installCoreSample},         {"worktime", &installWorktimeSample},
        {"member", &installMemberSample},     {"event", &installEventSample},
        {"document", &installDocumentSample}, {"key_management", &installKeyManagementSample},
        {"search", &installSearchSample},
    };
    return modules;
}

void installSamples(RecordStore& store, FileTransfers& files, const SampleOptions& options) {
    for (const SampleModule& module : sampleModules())
        module.install(store, files, options);
}

std::mt19937 sampleRandom(std::string_view module) {
    // FNV-1a of the name: std::hash may differ between builds.
    std::uint32_t seed = 2166136261u;
    // The cast to an unsigned byte stops sign extension, so names beyond ASCII give the same seed
    // whether char is signed or not.
    for (char c : module)
        seed = (seed ^ std::uint8_t(c)) * 16777619u;
    return std::mt19937(seed);
}

} // namespace orv::devserver

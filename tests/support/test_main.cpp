#include "support/test_main.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string>
#include <vector>

namespace {

struct RegisteredTest {
    std::string name;
    std::string file;
    orv::test::TestMain main;
};

std::vector<RegisteredTest>& registeredTests() {
    static std::vector<RegisteredTest> tests;
    return tests;
}

std::string fileStem(const char* file) {
    std::string name = file;
    if (const auto slash = name.find_last_of('/'); slash != std::string::npos)
        name.erase(0, slash + 1);
    if (const auto dot = name.find('.'); dot != std::string::npos)
        name.erase(dot);
    return name;
}

} // namespace

// A second test of a name would be run for both, the other never: the
// program refuses to start instead (before main(), so every test of the
// area fails).
orv::test::TestMainRegistration::TestMainRegistration(const char* file, TestMain main) {
    const std::string name = fileStem(file);
    for (const RegisteredTest& test : registeredTests()) {
        if (test.name == name) {
            std::fprintf(stderr, "%s is registered twice: %s and %s\n", name.c_str(), test.file.c_str(),
                         file);
            std::_Exit(EXIT_FAILURE);
        }
    }
    registeredTests().push_back({name, file, main});
}

int main(int argc, char** argv) {
    const RegisteredTest* chosen = nullptr;
    for (const RegisteredTest& test : registeredTests())
        if (argc >= 2 && test.name == argv[1])
            chosen = &test;
    if (!chosen) {
        std::fprintf(stderr, "usage: %s <test> [QtTest options]\n%s", argv[0],
                     argc >= 2 ? "no such test here; the tests are:\n" : "the tests are:\n");
        for (const RegisteredTest& test : registeredTests())
            std::fprintf(stderr, "  %s\n", test.name.c_str());
        return 2;
    }
    // The test runs as the program it names: Qt takes the application's
    // name (its settings' and data folders') from the first argument.
    std::string program = argv[0];
    const auto slash = program.find_last_of('/');
    program = (slash == std::string::npos ? std::string() : program.substr(0, slash + 1)) + chosen->name;
    std::vector<char*> arguments{program.data()};
    for (int i = 2; i < argc; ++i)
        arguments.push_back(argv[i]);
    arguments.push_back(nullptr);
    int count = argc - 1;
    return chosen->main(count, arguments.data());
}

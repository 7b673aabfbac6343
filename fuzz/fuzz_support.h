#pragma once

#include <cstddef>
#include <cstdint>

#include <QByteArray>

namespace orv::fuzz {

// Once per process: no console output from Qt or protobuf, which would only
// slow the fuzzer down.
void setUp();

// The fuzzer's bytes as a byte array (a deep copy: the parsers may keep it).
inline QByteArray bytes(const uint8_t* data, size_t size) {
    return QByteArray(reinterpret_cast<const char*>(data), qsizetype(size));
}

// A property of the code under test does not hold: stop with a report the
// fuzzer (and the replay test) counts as a crash.
[[noreturn]] void violated(const char* what);

} // namespace orv::fuzz

#pragma once

#include <optional>
#include <string>

#include <google/protobuf/any.pb.h>
#include <google/protobuf/message.h>

namespace orv::wire {

// The prefix of every type URL this client writes.
inline constexpr char kTypeUrlPrefix[] = "type.googleapis.com/";

// Packs a message: its encoding as the value, the prefix and its full name
// ("core.ProtoTxt") as the type URL.
google::protobuf::Any pack(const google::protobuf::Message& message);

// The part of a type URL after its last "/". A URL without "/" names no type
// and gives the empty text, which matches no message.
std::string typeNameOfUrl(const std::string& typeUrl);

// True when the Any's type URL names the target's message type.
bool canUnpackInto(const google::protobuf::Any& any, const google::protobuf::Message& target);

// Whether the Any carries a packed value. The toolchain's Any keeps no
// presence for its value: bytes that were absent on the wire read as empty,
// so an empty value counts as absent.
bool hasValue(const google::protobuf::Any& any);

// Merges the packed message into target. Returns std::nullopt on success,
// otherwise the error text; target is then left exactly as it was.
std::optional<std::string> unpackInto(const google::protobuf::Any& any, google::protobuf::Message& target);

} // namespace orv::wire

/*
 * Wraps protobuf messages in Any and unwraps them again. unpackInto() first compares type names,
 * then decodes, and merges into the target only when both steps succeed.
 */
#include "wire/any_codec.h"

#include <memory>

namespace orv::wire {

google::protobuf::Any pack(const google::protobuf::Message& message) {
    google::protobuf::Any any;
    any.set_type_url(kTypeUrlPrefix + message.GetDescriptor()->full_name());
    message.SerializeToString(any.mutable_value());
    return any;
}

std::string typeNameOfUrl(const std::string& typeUrl) {
    // The last slash counts: "a/b/core.ProtoTxt" gives "core.ProtoTxt", and a URL ending in a
    // slash gives an empty name.
    const auto slash = typeUrl.rfind('/');
    if (slash == std::string::npos)
        return {};
    return typeUrl.substr(slash + 1);
}

bool canUnpackInto(const google::protobuf::Any& any, const google::protobuf::Message& target) {
    const std::string typeName = typeNameOfUrl(any.type_url());
    // Only the name is compared, so any prefix before the slash is accepted.
    return !typeName.empty() && typeName == target.GetDescriptor()->full_name();
}

bool hasValue(const google::protobuf::Any& any) {
    return !any.value().empty();
}

std::optional<std::string> unpackInto(const google::protobuf::Any& any, google::protobuf::Message& target) {
    const std::string& fullName = target.GetDescriptor()->full_name();
    if (!canUnpackInto(any, target)) {
        return "The type of the Any message (" + typeNameOfUrl(any.type_url()) +
               ") does not match the given\n" + "unpacker (" + fullName + ").\n";
    }
    // Decode into a scratch message first so that bad bytes leave target untouched.
    std::unique_ptr<google::protobuf::Message> decoded(target.New());
    if (!decoded->ParseFromString(any.value()))
        return "The value of the Any message is not a valid " + fullName + ".\n";
    // Merging keeps what target already holds: repeated fields are appended to, and fields not set
    // in the packed message stay. Pass an empty target to get just the packed content.
    target.MergeFrom(*decoded);
    return std::nullopt;
}

} // namespace orv::wire

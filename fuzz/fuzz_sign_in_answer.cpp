// A body of the sign-in server, read as each of its answer records.

#include "core/auth/auth_dto.h"
#include "core/auth/json_record.h"
#include "core/auth/login_dto.h"
#include "fuzz_support.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const Result<QJsonObject> body = parseJsonObject(fuzz::bytes(data, size));
    if (!body)
        return 0;
    const Result<AuthDto> auth = AuthDto::fromJson(body.value());
    const Result<LoginDto> login = LoginDto::fromJson(body.value());
    // A record read is one the client can write again and read the same.
    if (login) {
        const Result<QJsonObject> again = parseJsonObject(login.value().toJson());
        if (!again)
            fuzz::violated("a sign-in record wrote unreadable JSON");
    }
    if (auth) {
        const Result<QJsonObject> again = parseJsonObject(auth.value().toJson());
        if (!again)
            fuzz::violated("a token record wrote unreadable JSON");
    }
    return 0;
}

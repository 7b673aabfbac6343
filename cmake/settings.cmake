# Build settings. Every host name and secret comes from the cache, never
# from program text; the defaults below are the loopback dev setup and
# keys generated for local builds and tests only.

set(ORV_TRACK "stable" CACHE STRING "Environment track: dev, local, staging, beta or stable")

set(ORV_LOOPBACK_HOST "localhost" CACHE STRING "Host name of the local machine (dev track)")
set(ORV_DEV_SIGNIN_HOST "localhost:5001" CACHE STRING "Development sign-in server (host[:port])")
set(ORV_DEV_REST_HOST "rest.dev.invalid" CACHE STRING "Development REST server (host[:port])")
set(ORV_DEV_GRPC_HOST "grpc.dev.invalid" CACHE STRING "Development gateway server host")
set(ORV_PROD_SIGNIN_HOST "signin.prod.invalid" CACHE STRING "Production sign-in server (host[:port])")
set(ORV_PROD_REST_HOST "rest.prod.invalid" CACHE STRING "Production REST server (host[:port])")
set(ORV_PROD_GRPC_HOST "grpc.prod.invalid" CACHE STRING "Production gateway server host")
set(ORV_DEV_EXTRA_CA "" CACHE FILEPATH "PEM file of an extra CA trusted by a dev-track build")

set(ORV_SESSION_STORE_KEY "" CACHE STRING "Base64 of the 32-byte AES key of the session store")
set(ORV_TOKEN_VERIFICATION_KEY "" CACHE STRING "64-character HS256 key for access tokens")
set(ORV_REVIEW_ACCOUNT_USER_NAME "" CACHE STRING "User name of the store-review account (may be empty)")
set(ORV_CLIENT_TYPE_NAME "windows" CACHE STRING "Device type word sent at sign-in")

set(ORV_BUILD_NUMBER "1" CACHE STRING "Build number of this build")
string(TIMESTAMP _orv_year "%Y")
set(ORV_LEGAL_LINE "© ${_orv_year} Orvanta" CACHE STRING "Copyright notice of the licences page")

# A build without keys gets fresh random ones: it works against the
# devserver and tests, and can never carry a real key by accident.
if(ORV_SESSION_STORE_KEY STREQUAL "")
  string(RANDOM LENGTH 32 ALPHABET "0123456789abcdef" _orv_raw)
  execute_process(COMMAND bash -c "printf '%s' '${_orv_raw}' | base64 -w0"
                  OUTPUT_VARIABLE _orv_b64 OUTPUT_STRIP_TRAILING_WHITESPACE)
  set(ORV_SESSION_STORE_KEY "${_orv_b64}" CACHE STRING "Base64 of the 32-byte AES key of the session store" FORCE)
endif()
if(ORV_TOKEN_VERIFICATION_KEY STREQUAL "")
  string(RANDOM LENGTH 64 _orv_tvk)
  set(ORV_TOKEN_VERIFICATION_KEY "${_orv_tvk}" CACHE STRING "64-character HS256 key for access tokens" FORCE)
endif()

// A form cell's XML settings as the server stores them.

#include "core/mappers/view_field_config_parser.h"
#include "fuzz_support.h"

using namespace orv;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
    fuzz::setUp();
    const QString xml = QString::fromUtf8(fuzz::bytes(data, size));
    const ViewFieldConfig config = ViewFieldConfigParser::fromXml(xml);
    // Reading is a pure function of the text.
    if (!(ViewFieldConfigParser::fromXml(xml) == config))
        fuzz::violated("the same fragment read two ways");
    return 0;
}

#pragma once

#include <string>
#include <vector>

#include "member.pb.h"
#include "support/test_gateway.h"
#include "wire/any_codec.h"

namespace orv::bench {

// Ten persons named Anna Muster, as a person search answers them.
inline orv::test::Reply tenPersonHits() {
    std::vector<communicator::ProtoQuery> items;
    for (int id = 1; id <= 10; ++id) {
        member::ProtoMemberSummary person;
        person.set_bw_id(id);
        person.set_first_name("Anna");
        person.set_last_name("Muster " + std::to_string(id));
        communicator::ProtoQuery q;
        *q.mutable_data() = wire::pack(person);
        items.push_back(q);
    }
    return orv::test::Reply::stream(std::move(items));
}

} // namespace orv::bench

#pragma once

#include <vector>

#include <QString>

#include <google/protobuf/any.pb.h>

#include "communicator.pb.h"
#include "support/test_gateway.h"

namespace orv::devserver {

// A record a search may find: the text it is found by and the payload the
// server answers with.
struct SearchCandidate {
    QString text;
    google::protobuf::Any answer;
};

// The answer to a search request: the candidates whose text holds every
// free word and every filter value and none of the excluded words (letter
// case ignored), paged by the query's page number (from 1) and size.
test::Reply searchAnswer(const std::vector<SearchCandidate>& candidates,
                         const communicator::ProtoQuery& query);

// The answer to a history request: the first few candidates stand for the
// user's recent searches.
test::Reply historyAnswer(const std::vector<SearchCandidate>& candidates,
                          const communicator::ProtoQuery& query);

} // namespace orv::devserver

#pragma once

#include <cstddef>
#include <map>
#include <string>
#include <vector>

#include <QString>

#include <google/protobuf/any.pb.h>

#include "communicator.pb.h"
#include "support/test_gateway.h"

namespace orv::devserver {

// The value of one of a record's fields as a filter may name it: the value
// as stored (a selection-list id, a date as dd.MM.yyyy) and the text it
// reads as ("6000 Luzern", "weiblich").
struct SearchFieldValue {
    QString stored;
    QString text = {};
};

// A record a search may find: the text it is found by, its fields by their
// system word, and the payload the server answers with.
struct SearchCandidate {
    QString text;
    google::protobuf::Any answer;
    std::map<std::string, SearchFieldValue> fields = {};
};

// The answer to a search request: the candidates whose text holds every
// free word and none of the excluded words, and that pass every filter
// (letter case ignored), paged by the query's page number (from 1) and
// size. A filter on a field the candidate has is met by the field's stored
// value, or by a text that holds the filter's value; a filter on any other
// field by the candidate's text holding its words.
test::Reply searchAnswer(const std::vector<SearchCandidate>& candidates,
                         const communicator::ProtoQuery& query);

// How many candidates a history answer holds: a history request needs no
// more of them built.
inline constexpr std::size_t historyEntries = 3;

// The answer to a history request: the first historyEntries candidates
// stand for the user's recent searches.
test::Reply historyAnswer(const std::vector<SearchCandidate>& candidates,
                          const communicator::ProtoQuery& query);

} // namespace orv::devserver

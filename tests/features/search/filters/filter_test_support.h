#pragma once

#include <map>
#include <mutex>
#include <utility>
#include <vector>

#include <QApplication>
#include <QLineEdit>
#include <QToolButton>
#include <QtTest>

#include "../state/search_state_fixture.h"
#include "features/search/presentation/filters/search_filter_row.h"

namespace orv::test {

using TxtRows = std::vector<std::pair<int, std::string>>;

// Selection lists by kind as the gateway answers them; a kind that is not
// listed fails, and one listed under failFirst fails once, then answers.
struct TxtLists {
    std::mutex mutex;
    std::map<std::string, TxtRows> lists;
    std::map<std::string, int> failFirst;

    std::optional<Reply> answer(const RecordedRequest& request) {
        if (request.action() != communicator::PROF_QUERY_STREAM_TXTS_BY_ART)
            return std::nullopt;
        core::ProtoTxt wanted;
        if (wire::unpackInto(request.query->data(), wanted))
            return Reply::errorEnvelope(communicator::VALIDATION_FAILED, "bad request");
        std::lock_guard lock(mutex);
        const auto found = lists.find(wanted.txt_art());
        if (found == lists.end() || failFirst[wanted.txt_art()]-- > 0)
            return Reply::errorEnvelope(communicator::SYSTEM_INTERNAL_ERROR, "kaputt");
        std::vector<communicator::ProtoQuery> items;
        for (const auto& [id, name] : found->second) {
            core::ProtoTxt t;
            t.set_id(id);
            t.set_txt_name(name);
            t.set_txt_art(wanted.txt_art());
            items.push_back(envelope(t));
        }
        return Reply::stream(std::move(items));
    }
};

inline FieldModel field(int id, const QString& type, const QString& sys, const QString& label = {},
                        const QString& module = QStringLiteral("personen"), bool searchable = true) {
    return FieldModel{.id = id,
                      .fieldSys = sys,
                      .fieldLabel = label.isEmpty() ? sys : label,
                      .fieldTypeName = type,
                      .fieldModulSysname = module,
                      .fieldSearchkeyLabel = sys,
                      .fieldSearchable = searchable};
}

// A window that is active, so that inputs take focus as they would.
inline void showActive(QWidget& window) {
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        qFatal("window not shown");
    QApplication::setActiveWindow(&window);
    if (!QTest::qWaitForWindowActive(&window))
        qFatal("window not active");
}

// Focus into the input, then the user's keys.
inline void typeInto(SearchFilterInputField* input, const QString& keys) {
    input->lineEdit()->setFocus(Qt::MouseFocusReason);
    if (!QTest::qWaitFor([input] { return input->lineEdit()->hasFocus(); }))
        qFatal("the input took no focus");
    QTest::keyClicks(input->lineEdit(), keys);
}

// Empties the input as a user would: select all, delete.
inline void eraseInput(SearchFilterInputField* input) {
    input->lineEdit()->setFocus(Qt::MouseFocusReason);
    QTest::keySequence(input->lineEdit(), QKeySequence::SelectAll);
    QTest::keyClick(input->lineEdit(), Qt::Key_Backspace);
}

} // namespace orv::test

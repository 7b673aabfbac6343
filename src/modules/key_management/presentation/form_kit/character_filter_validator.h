#pragma once

#include <functional>

#include <QValidator>

namespace orv {

// Drops every character that is not allowed, as typed or pasted; the rest
// stays where it was and the cursor keeps its place among it.
class CharacterFilterValidator : public QValidator {
public:
    CharacterFilterValidator(std::function<bool(QChar)> allowed, QObject* parent);
    State validate(QString& input, int& pos) const override;

private:
    std::function<bool(QChar)> m_allowed;
};

} // namespace orv

/*
 * Cleans a field's text in place and reports the result as acceptable, so a disallowed character
 * vanishes.
 */
#include "modules/key_management/presentation/form_kit/character_filter_validator.h"

#include <utility>

namespace orv {

CharacterFilterValidator::CharacterFilterValidator(std::function<bool(QChar)> allowed, QObject* parent)
    : QValidator(parent), m_allowed(std::move(allowed)) {}

QValidator::State CharacterFilterValidator::validate(QString& input, int& pos) const {
    QString kept;
    kept.reserve(input.size());
    int newPos = 0;
    for (int i = 0; i < input.size(); ++i) {
        if (m_allowed(input.at(i))) {
            kept.append(input.at(i));
            // Kept characters before the cursor move it along: with digits allowed, "1a2" at 2
            // becomes "12" at 1.
            if (i < pos)
                ++newPos;
        }
    }
    input = kept;
    pos = newPos;
    return Acceptable;
}

} // namespace orv

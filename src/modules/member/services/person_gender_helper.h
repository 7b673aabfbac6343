#pragma once

#include <QList>
#include <QString>

#include "core/models/txt_model.h"

namespace orv {

enum class PersonGenderHelper { woman, men };

// The gender of a stored gender id (decimal text): woman when the gender
// text of that id has the txtSys "w" in any case; men for everything else
// (no integer, no such text, no txtSys).
PersonGenderHelper personGenderOf(const QString& genderId, const QList<TxtModel>& genders);

} // namespace orv

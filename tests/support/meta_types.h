#pragma once

// Test data columns of the program's types that tests in several files
// use; declared once here, as the tests of an area are compiled together.

#include <QMetaType>
#include <QString>
#include <optional>

#include "core/l10n/app_localizations.h"
#include "features/search/models/search_category.h"
#include "modules/document/services/working_copy/document_sync_models.h"
#include "modules/worktime/services/forgotten_clock_out_prompt.h"
#include "shared/controls/command_bar/command_bar_types.h"
#include "shared/dialogs/save_failed_decision.h"

Q_DECLARE_METATYPE(orv::AppLanguage)
Q_DECLARE_METATYPE(orv::CommandBarActionType)
Q_DECLARE_METATYPE(orv::DocumentSyncState)
Q_DECLARE_METATYPE(std::optional<QString>)
Q_DECLARE_METATYPE(std::optional<orv::SaveFailedDecision>)
Q_DECLARE_METATYPE(std::optional<orv::SearchCategory>)
Q_DECLARE_METATYPE(std::optional<orv::ShellLiveTimer>)

/*
 * Holds the rules and the wording of the folder rights screens. applyUserRule and applyRule work
 * out a row's new flags when a box is ticked or cleared, so that the rights keep their order:
 * administrator includes write, and write includes read. folderRightsNotice turns the result of a
 * save into a message type and a text, with helpers for the longer cases. The remaining functions
 * return fixed texts in the order German, English, French, Italian, which each call to pick must
 * keep.
 */
#include "modules/document/services/rights/folder_rights_rules.h"

#include "core/l10n/app_localizations.h"
#include "core/messages/app_message.h"

namespace orv {

// Returns a changed copy; the given row stays as it is. The arguments of copyWith are read, write
// and administrator, and an empty or omitted one leaves that flag alone. Ticking a right also
// ticks those below it. Clearing a right that lies below a held one lowers the row to the cleared
// level instead of removing it.
DocumentFolderUserRights applyUserRule(const DocumentFolderUserRights& row, const QString& column,
                                       bool ticked) {
    const bool higherThanRead = row.folderRightsAdmin || row.folderRightsWrite;
    // Clearing administrator takes away just that flag, so read and write stay as they were.
    if (column == FolderRightsCells::userAdmin)
        return ticked ? row.copyWith(true, true, true) : row.copyWith({}, {}, false);
    if (column == FolderRightsCells::userWrite) {
        if (ticked)
            return row.copyWith(true, true);
        // On an administrator row the first clearing of write removes administrator and keeps
        // write; a second one removes write and leaves read.
        return row.folderRightsAdmin ? row.copyWith(true, true, false) : row.copyWith({}, false, false);
    }
    if (column == FolderRightsCells::userRead) {
        if (ticked)
            return row.copyWith(true);
        // A row with all three rights falls straight to read alone. Cleared once more, it has
        // none, which FolderRightsActions sends as a delete.
        return higherThanRead ? row.copyWith(true, false, false) : row.copyWith(false, false, false);
    }
    // A column that matches none of the cells leaves the row unchanged.
    return row;
}

// The same rule with two levels. A role with read and write keeps read when write is cleared; when
// read is cleared it also ends with read alone, and clearing read again empties the row.
DocumentFolderRoleRights applyRule(const DocumentFolderRoleRights& row, const QString& column, bool ticked) {
    if (column == FolderRightsCells::roleWrite)
        return ticked ? row.copyWith(true, true) : row.copyWith({}, false);
    if (column == FolderRightsCells::roleRead) {
        if (ticked)
            return row.copyWith(true);
        return row.folderRightsWrite ? row.copyWith(true, false) : row.copyWith(false, false);
    }
    return row;
}

namespace {

// Starts with a blank because it is appended to a finished sentence.
QString reloadFailedSuffix(const AppLocalizations& l) {
    return l.pick(u" Der aktuelle Serverstand konnte nicht neu geladen werden.",
                  u" The current server state could not be reloaded.",
                  u" L’état actuel du serveur n’a pas pu être rechargé.",
                  u" Non è stato possibile ricaricare lo stato corrente del server.");
}

// A save that worked but could not be read back is a warning, not an error: the rights are stored,
// yet the screen may not show them as they are. The count of subfolders appears only when
// propagation was asked for.
FolderRightsNotice successNotice(const AppLocalizations& l, const FolderRightsApplyResult& result,
                                 bool propagated) {
    const QString n = QString::number(result.affectedChildren);
    if (!propagated) {
        const QString saved = l.pick(
            u"Berechtigungen für diesen Ordner gespeichert.", u"Permissions saved for this folder.",
            u"Autorisations enregistrées pour ce dossier.", u"Autorizzazioni salvate per questa cartella.");
        if (result.reloadFailed)
            return {AppMessageType::warning, saved + reloadFailedSuffix(l)};
        return {AppMessageType::success, saved};
    }
    if (result.reloadFailed) {
        const QString head =
            l.pick(u"Berechtigungen gespeichert und in %1 Unterordnern weitergegeben.",
                   u"Permissions were saved and propagated to %1 subfolders.",
                   u"Les autorisations ont été enregistrées et propagées à %1 sous-dossiers.",
                   u"Le autorizzazioni sono state salvate e propagate a %1 sottocartelle.");
        // The number goes in before the suffix is joined on, so only the head is searched for the
        // place marker.
        return {AppMessageType::warning, head.arg(n) + reloadFailedSuffix(l)};
    }
    const QString head = l.pick(u"Berechtigungen gespeichert und in %1 Unterordnern weitergegeben.",
                                u"Permissions saved and propagated to %1 subfolders.",
                                u"Autorisations enregistrées et propagées à %1 sous-dossiers.",
                                u"Autorizzazioni salvate e propagate a %1 sottocartelle.");
    return {AppMessageType::success, head.arg(n)};
}

// Two flags give four texts. If nothing was saved, a successful reload is not mentioned; if some
// rows were saved, the text says either way whether the rows on screen are the server's.
QString saveFailedText(const AppLocalizations& l, const FolderRightsApplyResult& result) {
    if (!result.partiallySaved) {
        const QString head = l.pick(u"Die Berechtigungen konnten nicht gespeichert werden.",
                                    u"The permissions could not be saved.",
                                    u"Les autorisations n’ont pas pu être enregistrées.",
                                    u"Non è stato possibile salvare le autorizzazioni.");
        return result.reloadFailed ? head + reloadFailedSuffix(l) : head;
    }
    const QString head = l.pick(
        u"Ein Teil der Berechtigungen wurde gespeichert.", u"Some permissions were saved.",
        u"Certaines autorisations ont été enregistrées.", u"Alcune autorizzazioni sono state salvate.");
    if (result.reloadFailed)
        return head + reloadFailedSuffix(l);
    // Reached only after a partial save with a successful reload, when the user has to look at
    // which rows were taken over.
    return head + l.pick(u" Der aktuelle Serverstand wurde neu geladen.",
                         u" The current server state has been reloaded.",
                         u" L’état actuel du serveur a été rechargé.",
                         u" Lo stato corrente del server è stato ricaricato.");
}

} // namespace

// The result does not tell whether propagation was requested, so the caller has to pass that in;
// it matters only for success. Otherwise the status decides both the type and the text.
FolderRightsNotice folderRightsNotice(const AppLocalizations& l, const FolderRightsApplyResult& result,
                                      bool propagated) {
    switch (result.status) {
    case FolderRightsApplyStatus::success:
        return successNotice(l, result, propagated);
    case FolderRightsApplyStatus::lastAdminRequired:
        // The same sentence serves wherever the rule about the last administrator is explained, so
        // its wording is kept in one place.
        return {AppMessageType::error, FolderRightsTexts::lastAdmin(l)};
    case FolderRightsApplyStatus::saveFailed:
        return {AppMessageType::error, saveFailedText(l, result)};
    // partiallySaved is not consulted here: propagation starts only after each changed row has
    // been saved, so the text can say that the folder's own rights are stored.
    case FolderRightsApplyStatus::propagationFailed: {
        // Neighbouring literals are joined exactly as they stand, so the blank at the end of a
        // piece is the only gap between two words.
        const QString head = l.pick(
            u"Die Ordnerberechtigungen wurden gespeichert, konnten aber nicht auf alle Unterordner "
            u"weitergegeben "
            u"werden.",
            u"The folder permissions were saved but could not be propagated to all subfolders.",
            u"Les autorisations du dossier ont été enregistrées, mais n’ont pas pu être propagées à tous les "
            u"sous-dossiers.",
            u"Le autorizzazioni della cartella sono state salvate, ma non è stato possibile propagarle a "
            u"tutte le "
            u"sottocartelle.");
        return {AppMessageType::error, result.reloadFailed ? head + reloadFailedSuffix(l) : head};
    }
    // Not an error: the earlier save goes on, and this call has changed nothing.
    case FolderRightsApplyStatus::alreadyInProgress:
        return {AppMessageType::info, l.pick(u"In Arbeit", u"In progress", u"En cours", u"In elaborazione")};
    }
    // Only a value outside the enum gets here, and it yields an empty text.
    return {AppMessageType::info, {}};
}

// Ends with a colon and a blank, so that the folder's name can be appended directly.
QString FolderRightsTexts::dialogTitle(const AppLocalizations& l) {
    return l.pick(u"Rechte für den Ordner: ", u"Permissions for folder: ", u"Autorisations du dossier : ",
                  u"Autorizzazioni per la cartella: ");
}

QString FolderRightsTexts::pageTitle(const AppLocalizations& l) {
    return l.pick(u"Ordnerrechte", u"Folder permissions", u"Autorisations du dossier",
                  u"Autorizzazioni cartella");
}

QString FolderRightsTexts::close(const AppLocalizations& l) {
    return l.pick(u"Schließen", u"Close", u"Fermer", u"Chiudi");
}

QString FolderRightsTexts::usersTab(const AppLocalizations& l) {
    return l.pick(u"Benutzer", u"Users", u"Utilisateurs", u"Utenti");
}

QString FolderRightsTexts::rolesTab(const AppLocalizations& l) {
    return l.pick(u"Rollen", u"Roles", u"Rôles", u"Ruoli");
}

QString FolderRightsTexts::roleColumn(const AppLocalizations& l) {
    return l.pick(u"Rolle", u"Role", u"Rôle", u"Ruolo");
}

QString FolderRightsTexts::readColumn(const AppLocalizations& l) {
    return l.pick(u"Lesen", u"Read", u"Lecture", u"Lettura");
}

QString FolderRightsTexts::writeColumn(const AppLocalizations& l) {
    return l.pick(u"Schreiben", u"Write", u"Écriture", u"Scrittura");
}

// The word is the same in all four languages, so the localizations stay unused; the parameter
// keeps the signature like that of the other columns.
QString FolderRightsTexts::adminColumn(const AppLocalizations&) {
    return QStringLiteral("Admin");
}

QString FolderRightsTexts::tenantColumn(const AppLocalizations& l) {
    return l.pick(u"Mandant", u"Tenant", u"Mandant", u"Mandante");
}

// Saving and propagating show the number of changes, as in "Save (3)", and 0 is written out as
// well. Overwriting shows no number.
QString FolderRightsTexts::button(const AppLocalizations& l, FolderRightsSaveKind kind, int dirtyCount) {
    const QString n = QStringLiteral(" (%1)").arg(dirtyCount);
    switch (kind) {
    case FolderRightsSaveKind::overwriteAll:
        return l.pick(u"Überschreiben", u"Overwrite", u"Écraser", u"Sovrascrivi");
    case FolderRightsSaveKind::propagateChanges:
        return l.pick(u"Weitergeben", u"Propagate", u"Propager", u"Propaga") + n;
    case FolderRightsSaveKind::folderOnly:
        return l.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva") + n;
    }
    return {};
}

// Explains how far each kind reaches: all subfolder rights replaced, only the changed users and
// roles passed on, or this folder alone. The wording has to match what FolderRightsActions does,
// so a change there may need one here.
QString FolderRightsTexts::buttonTooltip(const AppLocalizations& l, FolderRightsSaveKind kind) {
    switch (kind) {
    case FolderRightsSaveKind::overwriteAll:
        return l.pick(
            u"Speichert die Rechte dieses Ordners und ersetzt damit die Berechtigungen aller Unterordner.",
            u"Saves the permissions for this folder and replaces the permissions of all subfolders with "
            u"them.",
            u"Enregistre les autorisations de ce dossier et remplace ainsi celles de tous les sous-dossiers.",
            u"Salva le autorizzazioni di questa cartella e sostituisce con esse le autorizzazioni di tutte "
            u"le "
            u"sottocartelle.");
    case FolderRightsSaveKind::propagateChanges:
        // "Changed" corresponds to the id lists that FolderRightsActions::propagate builds from
        // the changed rows.
        return l.pick(
            u"Speichert die Änderungen für diesen Ordner und gibt die Rechte der geänderten Benutzer und "
            u"Rollen an die Unterordner weiter.",
            u"Saves the changes for this folder and propagates the permissions of changed users and "
            u"roles to the subfolders.",
            u"Enregistre les modifications de ce dossier et propage aux sous-dossiers les droits des "
            u"utilisateurs et rôles modifiés.",
            u"Salva le modifiche per questa cartella e propaga alle sottocartelle le autorizzazioni "
            u"degli utenti e dei ruoli modificati.");
    case FolderRightsSaveKind::folderOnly:
        return l.pick(u"Speichert die Änderungen nur für diesen Ordner. Unterordner bleiben unverändert.",
                      u"Saves the changes only for this folder. Subfolders remain unchanged.",
                      u"Enregistre les modifications uniquement pour ce dossier. Les sous-dossiers restent "
                      u"inchangés.",
                      u"Salva le modifiche solo per questa cartella. Le sottocartelle rimangono invariate.");
    }
    return {};
}

// The question names the action of the chosen kind, so the user can tell overwriting from
// propagating before agreeing.
QString FolderRightsTexts::confirmTitle(const AppLocalizations& l, FolderRightsSaveKind kind) {
    switch (kind) {
    case FolderRightsSaveKind::overwriteAll:
        return l.pick(u"Berechtigungen überschreiben?", u"Overwrite permissions?",
                      u"Écraser les autorisations ?", u"Sovrascrivere le autorizzazioni?");
    case FolderRightsSaveKind::propagateChanges:
        return l.pick(u"Berechtigungen weitergeben?", u"Propagate permissions?",
                      u"Propager les autorisations ?", u"Propagare le autorizzazioni?");
    case FolderRightsSaveKind::folderOnly:
        return l.pick(u"Berechtigungen speichern?", u"Save permissions?", u"Enregistrer les autorisations ?",
                      u"Salvare le autorizzazioni?");
    }
    return {};
}

// Unlike button(), this label carries no count and does not depend on the kind of save.
QString FolderRightsTexts::confirmSave(const AppLocalizations& l) {
    return l.pick(u"Speichern", u"Save", u"Enregistrer", u"Salva");
}

QString FolderRightsTexts::cancel(const AppLocalizations& l) {
    return l.pick(u"Abbrechen", u"Cancel", u"Annuler", u"Annulla");
}

QString FolderRightsTexts::loadFailed(const AppLocalizations& l) {
    return l.pick(u"Die Ordnerrechte konnten nicht geladen werden.",
                  u"The folder permissions could not be loaded.",
                  u"Les autorisations du dossier n’ont pas pu être chargées.",
                  u"Non è stato possibile caricare le autorizzazioni della cartella.");
}

// Shown by folderRightsNotice for lastAdminRequired, the status with which a save is refused
// before any row is sent.
QString FolderRightsTexts::lastAdmin(const AppLocalizations& l) {
    return l.pick(u"Mindestens eine Person muss Adminrechte behalten.",
                  u"At least one person must retain administrator rights.",
                  u"Au moins une personne doit conserver les droits d’administration.",
                  u"Almeno una persona deve mantenere i diritti di amministratore.");
}

QString FolderRightsTexts::ownAdminTitle(const AppLocalizations& l) {
    return l.pick(u"Eigene Adminrechte entfernen?", u"Remove your own administrator rights?",
                  u"Supprimer vos propres droits d’administration ?",
                  u"Rimuovere i propri diritti di amministratore?");
}

// States the consequence and ends in a question, so it needs an answer to go on and one to stop.
// The text itself enforces nothing; the caller decides when to ask.
QString FolderRightsTexts::ownAdminMessage(const AppLocalizations& l) {
    return l.pick(u"Du verlierst dadurch die Verwaltung dieser Ordnerberechtigungen. Möchtest du fortfahren?",
                  u"You will lose access to managing these folder permissions. Do you want to continue?",
                  u"Vous ne pourrez plus gérer les autorisations de ce dossier. Voulez-vous continuer ?",
                  u"Non potrai più gestire le autorizzazioni di questa cartella. Vuoi continuare?");
}

// Says "Continue" rather than "Save", since the question it answers is whether to go on.
QString FolderRightsTexts::ownAdminConfirm(const AppLocalizations& l) {
    return l.pick(u"Weiter", u"Continue", u"Continuer", u"Continua");
}

QString FolderRightsTexts::discardTitle(const AppLocalizations& l) {
    return l.pick(u"Ungespeicherte Änderungen verwerfen?", u"Discard unsaved changes?",
                  u"Ignorer les modifications non enregistrées ?", u"Ignorare le modifiche non salvate?");
}

// Gives only the reason for the question in discardTitle, so the two belong together in one
// prompt.
QString FolderRightsTexts::discardMessage(const AppLocalizations& l) {
    return l.pick(u"Die Änderungen an den Ordnerberechtigungen wurden noch nicht gespeichert.",
                  u"The folder permission changes have not been saved yet.",
                  u"Les modifications des autorisations du dossier n’ont pas encore été enregistrées.",
                  u"Le modifiche alle autorizzazioni della cartella non sono ancora state salvate.");
}

QString FolderRightsTexts::discardConfirm(const AppLocalizations& l) {
    return l.pick(u"Verwerfen", u"Discard", u"Ignorer", u"Ignora");
}

} // namespace orv

namespace orv {

// Like dialogTitle, it ends with a colon and a blank so that a name can follow. The French text
// also has a blank before the colon, as French spelling asks.
QString TenantSharedTexts::title(const AppLocalizations& l) {
    return l.pick(u"Zugriffsberechtigte Kirchgemeinden: ", u"Authorized parishes: ",
                  u"Paroisses autorisées : ", u"Parrocchie autorizzate: ");
}

// Kept apart from empty(), so that a failed load is not mistaken for a folder without shares.
QString TenantSharedTexts::loadFailed(const AppLocalizations& l) {
    return l.pick(u"Die Freigaben konnten nicht geladen werden.", u"The shares could not be loaded.",
                  u"Les partages n’ont pas pu être chargés.",
                  u"Non è stato possibile caricare le condivisioni.");
}

// Meant for a load that worked and found nothing; the wording reports no error.
QString TenantSharedTexts::empty(const AppLocalizations& l) {
    return l.pick(u"Keine zugriffsberechtigten Kirchgemeinden gefunden.",
                  u"No authorized parishes were found.", u"Aucune paroisse autorisée trouvée.",
                  u"Nessuna parrocchia autorizzata trovata.");
}

QString TenantSharedTexts::tenantHeader(const AppLocalizations& l) {
    return l.pick(u"Kirchgemeinde", u"Parish", u"Paroisse", u"Parrocchia");
}

QString TenantSharedTexts::shareHeader(const AppLocalizations& l) {
    return l.pick(u"Freigabe", u"Share", u"Partage", u"Condivisione");
}

} // namespace orv

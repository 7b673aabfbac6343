/*
 * Supplies the sentences that document actions show, in German, English, French and Italian. Each
 * method fetches the localizations through l10n() and hands pick() the same statement in those
 * four languages, getting one text back. Where a method takes isTemplate, true selects the
 * sentences about a template and false those about a document. Two methods fill file names into
 * numbered placeholders and one appends a list of names. Nothing is shown or stored here; the
 * caller decides whether a text goes out as an error or as information.
 */
#include "modules/document/services/actions/document_action_texts.h"

#include "core/l10n/app_locale.h"
#include "core/l10n/app_localizations.h"
#include "core/scope/app_scope.h"

namespace orv {

// The methods below use this reference within a single expression and do not keep it. Code that
// held on to it would depend on the provider's object staying the same across a language switch.
const AppLocalizations& DocumentActionTexts::l10n() const {
    return m_scope.read(appLocalizationsProvider).l10n();
}

// A literal's language is told by its position alone: German, English, French, Italian. Swapped
// literals would still compile, so a new or changed text has to keep this order.
QString DocumentActionTexts::couldNotOpenMessage(bool isTemplate) const {
    // Each kind has full sentences instead of a placeholder for the noun, so the words around it
    // can differ per language. In English, true gives “The template could not be opened.” and
    // false “The document could not be opened.”
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht geöffnet werden.", u"The template could not be opened.",
                           u"Le modèle n’a pas pu être ouvert.", u"Non è stato possibile aprire il modello.");
    return l10n().pick(u"Dokument konnte nicht geöffnet werden.", u"The document could not be opened.",
                       u"Le document n’a pas pu être ouvert.", u"Non è stato possibile aprire il documento.");
}

// The wording for a save, kept apart from synchronizedMessage. DocumentActions draws the same line
// in its own texts and uses the saved form while the edit is still going on.
QString DocumentActionTexts::savedMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage wurde gespeichert.", u"The template was saved.",
                           u"Le modèle a été enregistré.", u"Il modello è stato salvato.");
    return l10n().pick(u"Dokument wurde gespeichert.", u"The document was saved.",
                       u"Le document a été enregistré.", u"Il documento è stato salvato.");
}

// The wording for an edit that has ended. DocumentActions carries its own literals for this
// sentence and chooses it when editCompleted is true, so a change of wording here does not reach
// the notice shown there.
QString DocumentActionTexts::synchronizedMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage wurde synchronisiert.", u"The template was synchronized.",
                           u"Le modèle a été synchronisé.", u"Il modello è stato sincronizzato.");
    return l10n().pick(u"Dokument wurde synchronisiert.", u"The document was synchronized.",
                       u"Le document a été synchronisé.", u"Il documento è stato sincronizzato.");
}

// Speaks of the save as a whole and names no cause. A check that fails before the save has its own
// text in checkFailedMessage.
QString DocumentActionTexts::couldNotSaveMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht gespeichert werden.", u"The template could not be saved.",
                           u"Le modèle n’a pas pu être enregistré.",
                           u"Non è stato possibile salvare il modello.");
    return l10n().pick(u"Dokument konnte nicht gespeichert werden.", u"The document could not be saved.",
                       u"Le document n’a pas pu être enregistré.",
                       u"Non è stato possibile salvare il documento.");
}

// Takes no isTemplate, so one sentence, which says “document”, serves both kinds. It tells the
// user that the check ahead of the save failed, not that the server refused the content.
QString DocumentActionTexts::checkFailedMessage() const {
    return l10n().pick(u"Dokument konnte vor dem Speichern nicht geprüft werden.",
                       u"The document could not be checked before saving.",
                       u"Le document n’a pas pu être vérifié avant l’enregistrement.",
                       u"Non è stato possibile verificare il documento prima del salvataggio.");
}

// The second sentence matters: discarding the draft does not bring the server version onto the
// disk at once, it arrives with the next opening. Keep both statements when the wording changes.
QString DocumentActionTexts::discardedMessage() const {
    return l10n().pick(
        u"Lokaler Entwurf wurde verworfen. Die Server-Version wird beim nächsten Öffnen geladen.",
        u"The local draft was discarded. The server version will be loaded the next time the document is "
        u"opened.",
        u"Le brouillon local a été supprimé. La version du serveur sera chargée à la prochaine ouverture.",
        u"La bozza locale è stata eliminata. La versione del server verrà caricata alla prossima apertura.");
}

// States a condition, not a failure: there is simply no file on this machine. DocumentActions
// sends its equivalent as information, not as an error.
QString DocumentActionTexts::noLocalFileMessage() const {
    return l10n().pick(u"Keine lokale Datei vorhanden.", u"No local file is available.",
                       u"Aucun fichier local n’est disponible.", u"Non è disponibile alcun file locale.");
}

// About the folder, for a file manager that did not open. A problem with the file itself is worded
// by localFileNotOpenedMessage.
QString DocumentActionTexts::folderNotOpenedMessage() const {
    return l10n().pick(u"Lokaler Ordner konnte nicht geöffnet werden.",
                       u"The local folder could not be opened.", u"Le dossier local n’a pas pu être ouvert.",
                       u"Non è stato possibile aprire la cartella locale.");
}

// Says “local file” to set it apart from couldNotOpenMessage, which speaks of the document or
// template as such.
QString DocumentActionTexts::localFileNotOpenedMessage() const {
    return l10n().pick(u"Lokale Datei konnte nicht geöffnet werden.", u"The local file could not be opened.",
                       u"Le fichier local n’a pas pu être ouvert.",
                       u"Non è stato possibile aprire il file locale.");
}

// About the working copy on this machine, not the document; a document that could not be deleted
// is reported by couldNotDeleteMessage.
QString DocumentActionTexts::copyNotRemovedMessage() const {
    return l10n().pick(u"Die lokale Arbeitskopie konnte nicht entfernt werden.",
                       u"The local working copy could not be removed.",
                       u"La copie de travail locale n’a pas pu être supprimée.",
                       u"Non è stato possibile rimuovere la copia di lavoro locale.");
}

// Appends the names after the translated text, so each translation has to end with its colon and a
// space. With a.docx and b.docx the English result ends in “asked: a.docx, b.docx”. An empty list
// leaves the bare introduction, so callers should pass at least one name.
QString DocumentActionTexts::keptSinceAskedMessage(const QStringList& fileNames) const {
    return l10n().pick(u"Nicht entfernt, da seit der Rückfrage geändert: ",
                       u"Not removed because changed since you were asked: ",
                       u"Non supprimé, car modifié depuis la question : ",
                       u"Non rimosso perché modificato dopo la richiesta: ") +
           fileNames.join(QStringLiteral(", "));
}

// Both endings are expected without their dot, because the dot is added here: in code for fileExt
// and in the text for documentExt. Passing “.docx” as documentExt would show “(..docx)”.
QString DocumentActionTexts::otherTypeNotUploadedMessage(const QString& fileName, const QString& fileExt,
                                                         const QString& documentExt) const {
    // A file without an ending gets a dash, so the sentence has no gap where %2 stands. “pdf”
    // becomes “.pdf”, and an empty ending becomes “–”.
    const QString shownExt = fileExt.isEmpty() ? QStringLiteral("–") : QLatin1Char('.') + fileExt;
    // All three values go into one arg() call, which replaces the placeholders in a single pass.
    // With chained calls, a file named “50%2.pdf” would have its own “%2” replaced by the next
    // value. Every translation needs %1, %2 and %3.
    return l10n()
        .pick(u"„%1“ wird nicht hochgeladen: Die Endung %2 passt nicht zum Dokument (.%3). Die Datei bleibt "
              u"im Ordner der Arbeitskopie.",
              u"“%1” is not uploaded: its ending %2 does not match the document (.%3). The file stays "
              u"in the working copy's folder.",
              u"« %1 » n’est pas téléversé : l’extension %2 ne correspond pas au document (.%3). Le fichier "
              u"reste dans le dossier de la copie de travail.",
              u"«%1» non viene caricato: l’estensione %2 non corrisponde al documento (.%3). Il file resta "
              u"nella cartella della copia di lavoro.")
        .arg(fileName, shownExt, documentExt);
}

// Names two files: %1 is the one just saved, %2 the working copy it lies beside. The arguments
// have the same type, so exchanging them compiles and turns the statement round.
QString DocumentActionTexts::besideNotUploadedMessage(const QString& fileName,
                                                      const QString& copyName) const {
    // The quotation marks belong to each translation and differ by language, so the names are
    // passed bare. The adjacent literals of one language are joined without a separator, which is
    // why a part ends with a space wherever a sentence continues in the next.
    return l10n()
        .pick(
            u"„%1“ wurde gespeichert, aber nicht hochgeladen: Die Datei liegt neben der Arbeitskopie „%2“ "
            u"und ersetzt sie nicht. Hochladen lässt sie sich über „Dokumente in Arbeit“.",
            u"“%1” was saved but not uploaded: the file lies beside the working copy “%2” and "
            u"does not replace it. It can be uploaded from “Documents in progress”.",
            u"« %1 » a été enregistré mais pas téléversé : le fichier se trouve à côté de la copie de "
            u"travail "
            u"« %2 » et ne la remplace pas. Il peut être téléversé depuis « Documents en cours ».",
            u"«%1» è stato salvato ma non caricato: il file si trova accanto alla copia di lavoro «%2» e non "
            u"la sostituisce. Può essere caricato da «Documenti in elaborazione».")
        .arg(fileName, copyName);
}

// Speaks of the document or template itself. The loss of a mere local draft is worded by
// discardedMessage, and the two should stay distinguishable for the user.
QString DocumentActionTexts::deletedMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage wurde gelöscht.", u"The template was deleted.",
                           u"Le modèle a été supprimé.", u"Il modello è stato eliminato.");
    return l10n().pick(u"Dokument wurde gelöscht.", u"The document was deleted.",
                       u"Le document a été supprimé.", u"Il documento è stato eliminato.");
}

// The counterpart of deletedMessage for a deletion that failed; it does not say whether anything
// is left on this machine.
QString DocumentActionTexts::couldNotDeleteMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht gelöscht werden.", u"The template could not be deleted.",
                           u"Le modèle n’a pas pu être supprimé.",
                           u"Non è stato possibile eliminare il modello.");
    return l10n().pick(u"Dokument konnte nicht gelöscht werden.", u"The document could not be deleted.",
                       u"Le document n’a pas pu être supprimé.",
                       u"Non è stato possibile eliminare il documento.");
}

// Mentions neither the old nor the new name, so no file name has to be passed in or quoted.
QString DocumentActionTexts::renamedMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage wurde umbenannt.", u"The template was renamed.",
                           u"Le modèle a été renommé.", u"Il modello è stato rinominato.");
    return l10n().pick(u"Dokument wurde umbenannt.", u"The document was renamed.",
                       u"Le document a été renommé.", u"Il documento è stato rinominato.");
}

// Gives no reason such as a name already taken. DocumentActionNotices::showFailure can put the
// server's own message first and use a text like this one as its fallback.
QString DocumentActionTexts::couldNotRenameMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht umbenannt werden.", u"The template could not be renamed.",
                           u"Le modèle n’a pas pu être renommé.",
                           u"Non è stato possibile rinominare il modello.");
    return l10n().pick(u"Dokument konnte nicht umbenannt werden.", u"The document could not be renamed.",
                       u"Le document n’a pas pu être renommé.",
                       u"Non è stato possibile rinominare il documento.");
}

// In Italian this sentence is word for word the one of couldNotUploadMessage, since “caricare”
// means both loading and uploading. Code must therefore not tell the two failures apart by their
// text.
QString DocumentActionTexts::couldNotLoadMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht geladen werden.", u"The template could not be loaded.",
                           u"Le modèle n’a pas pu être chargé.",
                           u"Non è stato possibile caricare il modello.");
    return l10n().pick(u"Dokument konnte nicht geladen werden.", u"The document could not be loaded.",
                       u"Le document n’a pas pu être chargé.",
                       u"Non è stato possibile caricare il documento.");
}

// Reports the finished copy without naming it. “Copied” here means the document or template was
// duplicated; the local working copy has the separate term “Arbeitskopie” or “working copy”.
QString DocumentActionTexts::copiedMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage wurde kopiert.", u"The template was copied.", u"Le modèle a été copié.",
                           u"Il modello è stato copiato.");
    return l10n().pick(u"Dokument wurde kopiert.", u"The document was copied.", u"Le document a été copié.",
                       u"Il documento è stato copiato.");
}

// The failure form of copiedMessage, with the same split by isTemplate, so that success and
// failure of one action speak of the same kind.
QString DocumentActionTexts::couldNotCopyMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht kopiert werden.", u"The template could not be copied.",
                           u"Le modèle n’a pas pu être copié.", u"Non è stato possibile copiare il modello.");
    return l10n().pick(u"Dokument konnte nicht kopiert werden.", u"The document could not be copied.",
                       u"Le document n’a pas pu être copié.", u"Non è stato possibile copiare il documento.");
}

// With isTemplate true it announces a new template. A document made from a template is still a
// document, so its success is worded with false.
QString DocumentActionTexts::createdMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage wurde erstellt.", u"The template was created.", u"Le modèle a été créé.",
                           u"Il modello è stato creato.");
    return l10n().pick(u"Dokument wurde erstellt.", u"The document was created.", u"Le document a été créé.",
                       u"Il documento è stato creato.");
}

// For creating a document or template directly. When a document was to be made from a template,
// couldNotCreateFromTemplateMessage says so more precisely.
QString DocumentActionTexts::couldNotCreateMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht erstellt werden.", u"The template could not be created.",
                           u"Le modèle n’a pas pu être créé.", u"Non è stato possibile creare il modello.");
    return l10n().pick(u"Dokument konnte nicht erstellt werden.", u"The document could not be created.",
                       u"Le document n’a pas pu être créé.", u"Non è stato possibile creare il documento.");
}

// French keeps the two directions of transfer apart: “téléversé” here for an upload, “téléchargé”
// in couldNotDownloadMessage.
QString DocumentActionTexts::uploadedMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage wurde hochgeladen.", u"The template was uploaded.",
                           u"Le modèle a été téléversé.", u"Il modello è stato caricato.");
    return l10n().pick(u"Dokument wurde hochgeladen.", u"The document was uploaded.",
                       u"Le document a été téléversé.", u"Il documento è stato caricato.");
}

// Covers an upload that was tried and failed. Files that are held back on purpose have
// explanations of their own in otherTypeNotUploadedMessage and besideNotUploadedMessage.
QString DocumentActionTexts::couldNotUploadMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht hochgeladen werden.",
                           u"The template could not be uploaded.", u"Le modèle n’a pas pu être téléversé.",
                           u"Non è stato possibile caricare il modello.");
    return l10n().pick(u"Dokument konnte nicht hochgeladen werden.", u"The document could not be uploaded.",
                       u"Le document n’a pas pu être téléversé.",
                       u"Non è stato possibile caricare il documento.");
}

// This text has no success form in the class. The German verbs differ only in their prefix,
// “heruntergeladen” here against “hochgeladen” for an upload, so take care when copying a
// sentence.
QString DocumentActionTexts::couldNotDownloadMessage(bool isTemplate) const {
    if (isTemplate)
        return l10n().pick(u"Vorlage konnte nicht heruntergeladen werden.",
                           u"The template could not be downloaded.", u"Le modèle n’a pas pu être téléchargé.",
                           u"Non è stato possibile scaricare il modello.");
    return l10n().pick(u"Dokument konnte nicht heruntergeladen werden.",
                       u"The document could not be downloaded.", u"Le document n’a pas pu être téléchargé.",
                       u"Non è stato possibile scaricare il documento.");
}

// No isTemplate is needed because the roles are fixed: the template is the source and the document
// the result that did not come about.
QString DocumentActionTexts::couldNotCreateFromTemplateMessage() const {
    return l10n().pick(u"Dokument konnte nicht aus Vorlage erstellt werden.",
                       u"The document could not be created from the template.",
                       u"Le document n’a pas pu être créé à partir du modèle.",
                       u"Non è stato possibile creare il documento dal modello.");
}

// About which templates are assigned, not about a template's content; savedMessage(true) reports
// the latter. The plural stands in all four languages, whatever the number of assignments changed.
QString DocumentActionTexts::assignmentsSavedMessage() const {
    return l10n().pick(u"Vorlagen-Zuordnungen wurden gespeichert.", u"The template assignments were saved.",
                       u"Les affectations des modèles ont été enregistrées.",
                       u"Le assegnazioni dei modelli sono state salvate.");
}

// The failure form of assignmentsSavedMessage. It speaks of the assignments as a whole and does
// not say which of them failed.
QString DocumentActionTexts::couldNotSaveAssignmentsMessage() const {
    return l10n().pick(u"Vorlagen-Zuordnungen konnten nicht gespeichert werden.",
                       u"The template assignments could not be saved.",
                       u"Les affectations des modèles n’ont pas pu être enregistrées.",
                       u"Non è stato possibile salvare le assegnazioni dei modelli.");
}

// Without isTemplate, this sentence and couldNotMoveMessage speak of a document in every case; a
// move of templates would need wording of its own.
QString DocumentActionTexts::movedMessage() const {
    return l10n().pick(u"Dokument wurde verschoben.", u"The document was moved.",
                       u"Le document a été déplacé.", u"Il documento è stato spostato.");
}

// Leaves the target folder unnamed, as movedMessage does, so the caller has no folder name to
// pass.
QString DocumentActionTexts::couldNotMoveMessage() const {
    return l10n().pick(u"Dokument konnte nicht verschoben werden.", u"The document could not be moved.",
                       u"Le document n’a pas pu être déplacé.",
                       u"Non è stato possibile spostare il documento.");
}

// The link is what failed, before any transfer began; a failed transfer is worded by
// couldNotDownloadMessage.
QString DocumentActionTexts::linkFailedMessage() const {
    return l10n().pick(u"Download-Link konnte nicht erstellt werden.",
                       u"The download link could not be created.",
                       u"Le lien de téléchargement n’a pas pu être créé.",
                       u"Non è stato possibile creare il link di download.");
}

// The flag is the state after the change, unlike the isTemplate of the other methods. Passing the
// state from before the change would announce the opposite of what happened.
QString DocumentActionTexts::webDisplayMessage(bool enabled) const {
    if (enabled)
        return l10n().pick(u"Web-Darstellung wurde aktiviert.", u"Web display was enabled.",
                           u"L’affichage web a été activé.", u"La visualizzazione web è stata attivata.");
    return l10n().pick(u"Web-Darstellung wurde deaktiviert.", u"Web display was disabled.",
                       u"L’affichage web a été désactivé.", u"La visualizzazione web è stata disattivata.");
}

// Says “changed” and so fits both switching on and switching off, which is why it needs no flag.
QString DocumentActionTexts::webDisplayFailedMessage() const {
    return l10n().pick(u"Web-Darstellung konnte nicht geändert werden.", u"Web display could not be changed.",
                       u"L’affichage web n’a pas pu être modifié.",
                       u"Non è stato possibile modificare la visualizzazione web.");
}

} // namespace orv

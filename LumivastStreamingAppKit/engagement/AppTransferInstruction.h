#pragma once

#include "LumivastStreamingAppKit/platform/desktop/Url.h"

#include <QString>
#include <QVariantMap>

#include <nlohmann/json_fwd.hpp>

#include <optional>

namespace lumivast {

// How a transfer message is shown: `modal` as a sheet on the browser window, `nonModal` as a
// window of its own.
enum class AppTransferInstructionPresentationMode { modal, nonModal };

// "modal" or "nonModal".
QString rawValue(AppTransferInstructionPresentationMode mode);
// Exactly "modal" or "nonModal"; none for any other text.
std::optional<AppTransferInstructionPresentationMode> appTransferInstructionPresentationMode(const QString& rawValue);

// The maker's message asking users to move to another application, as its published document
// gives it. The document is one JSON object; its keys are read in this order, types strictly
// (a Boolean is no number, a number no Boolean, a number written as text is text):
//   "title"     text, required                 title
//   "body"      text, required                 body
//   "CTA"       text, required                 callToAction (the link button's label)
//   "url"       text holding a URL, required   appStoreURL
//   "iconURL"   text holding a URL             iconURL; none otherwise
//   "active"    Boolean                        active; false otherwise
//   "timestamp" number                         timestamp; the decoding time otherwise
//   "mode"      text                           `modal` for exactly "modal", else `nonModal`
// The first required key that is missing or of another type (or not a URL) rejects the
// document; other keys are ignored. The three texts lose their control characters: the body,
// shown on several lines, keeps its line breaks as "\n"; in the title and the button's label a
// line break becomes a blank, as a tab, a vertical tab or a form feed does in all three.
struct AppTransferInstruction {
    QString title;
    QString body;
    QString callToAction;
    platform::Url appStoreURL;
    std::optional<platform::Url> iconURL;
    bool active = false;
    AppTransferInstructionPresentationMode presentationMode = AppTransferInstructionPresentationMode::nonModal;
    // Seconds since 2001-01-01 00:00:00 UTC; the instruction's age counts from it.
    double timestamp = 0;

    // `now` is the time in seconds since 2001-01-01 that stamps a document without a timestamp.
    static std::optional<AppTransferInstruction> fromJson(const nlohmann::json& document, double now);
    // The stored form, read back through the same decoding as the document.
    static std::optional<AppTransferInstruction> fromDictionary(const QVariantMap& dictionary, double now);
    // The keys of the document, "iconURL" only when there is one, "mode" as its raw value.
    QVariantMap dictionary() const;

    bool operator==(const AppTransferInstruction&) const = default;
};

} // namespace lumivast

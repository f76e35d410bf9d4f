#pragma once

#include <QString>

#include <functional>

namespace lumivast {

enum class AppTransferInstructionPresentationMode;
struct PopUpMessageEnvironment;
struct PopUpMessageModel;

// Shows a new pop-up message at once (several may be open), recording "showPopupMessage"
// (category "UI", metadata {"context": context}) through Wireframe. `modal` attaches it as a
// sheet to the window of the first BrowserWindowProviding plug-in; any other mode, or no such
// window, opens it as a window of its own, centred on the screen. It is never taller than the
// screen's visible frame (nor than the window it is a sheet on): its texts scroll. Once the user
// has followed its link or closed it, the pop-up goes, "closePopupMessage" is recorded (with the
// same category and metadata) and the completion runs, once.
void showPopupMessage(const PopUpMessageModel& model, AppTransferInstructionPresentationMode presentationMode,
                      const QString& context, std::function<void()> completion);
void showPopupMessage(const PopUpMessageModel& model, AppTransferInstructionPresentationMode presentationMode,
                      const QString& context, std::function<void()> completion,
                      const PopUpMessageEnvironment& environment);

} // namespace lumivast

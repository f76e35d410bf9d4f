#pragma once

#include "LumivastStreamingAppKit/playback/PIPContentStateProvider.h"

#include <QPointer>
#include <QWidget>

#include <memory>

namespace lumivast {

class PIPService;

// The small always-on-top window that shows a main window's content while it is in
// picture-in-picture: frameless, no taskbar entry, black behind the content, which fills it.
// While shown it keeps the program running like a main window. Its window controller (PIPWindowController) owns it. Main thread only.
class PIPWindow : public QWidget, public PIPContentStateProvider {
    Q_OBJECT
public:
    // A video still worth watching; a stored frame below it is not restored.
    static constexpr QSize minimumWindowSize{160, 90};

    explicit PIPWindow(QWidget* parent = nullptr);

    // Writing only stores it; the tool-window code reads it.
    PIPContentState contentState() const override { return m_contentState; }
    void setContentState(PIPContentState state) override { m_contentState = state; }

    // The picture-in-picture service of the content's main window; none until the window
    // controller hands it over.
    const std::shared_ptr<PIPService>& pipService() const { return m_pipService; }
    void setPIPService(std::shared_ptr<PIPService> service) { m_pipService = std::move(service); }

    QWidget* contentView() const { return m_contentView; }
    // The content becomes the window's child and fills it; the window takes the content's
    // current size. The content before leaves the window, parentless and hidden, undeleted:
    // the content belongs to its coordinator, never to the window.
    void setContentView(QWidget* content);
    // The content leaves the window (see setContentView); nothing when it has left already.
    QWidget* takeContentView();

private:
    PIPContentState m_contentState = PIPContentState::normal;
    std::shared_ptr<PIPService> m_pipService;
    QPointer<QWidget> m_contentView;
};

} // namespace lumivast

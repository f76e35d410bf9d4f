#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/Storyboardable.h"

#include <QWidget>

class QLabel;
class QProgressBar;

namespace lumivast {

// Covers a page while its first content loads: a container with the site's domain and a
// progress bar (0 to 100) that the page feeds with its load progress. Made from its
// storyboard: PreloadViewController::instantiate().
class PreloadViewController : public QWidget, public Storyboardable<PreloadViewController> {
    Q_OBJECT
public:
    explicit PreloadViewController(QWidget* parent = nullptr);

    QWidget* containerView() const { return m_containerView; }
    QLabel* domainLabel() const { return m_domainLabel; }
    QProgressBar* progressIndicator() const { return m_progressIndicator; }

private:
    // Children of the controller: they live as long as it does.
    QWidget* m_containerView;
    QLabel* m_domainLabel;
    QProgressBar* m_progressIndicator;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, PreloadViewController)

} // namespace lumivast

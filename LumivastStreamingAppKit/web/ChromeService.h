#pragma once

#include "LumivastDIKit/TypeName.h"
#include "LumivastStreamingAppKit/core/observation-center/ObservationCenter.h"

namespace lumivast {

// The chrome state that several parts of a main window share.
struct ChromeState {
    bool siteSelectorVisible = false;
};

// What changed in a ChromeState, as a set of bits.
struct ChromeStateChange {
    int rawValue = 0;

    static constexpr int siteSelectorVisibilityBit = 1;
    static ChromeStateChange siteSelectorVisibility() { return {siteSelectorVisibilityBit}; }

    bool contains(const ChromeStateChange& other) const { return (rawValue & other.rawValue) == other.rawValue; }
    bool operator==(const ChromeStateChange&) const = default;
};

class ChromeService;
using ChromeStateObservationCenter = ObservationCenter<ChromeService*, ChromeStateChange>;

// Whether a main window's channel selector is to be shown. Components change the flag through
// show/hide; the window coordinator observes the change and opens or closes the selector, and
// the page's chrome plug-in tells the page. Every main window has its own instance; the
// container's instance is observed by no window. Main thread only.
class ChromeService {
public:
    virtual ~ChromeService() = default;

    virtual ChromeState& state() = 0;
    // Set the flag, then notify once with the site-selector bit, whatever the flag was.
    virtual void showSiteSelector() = 0;
    virtual void hideSiteSelector() = 0;

    // The handler receives (observer, service, change) synchronously inside each notification
    // while the observer (a shared_ptr or a QObject) lives; the token ends it earlier.
    template <class Observer, class Handler>
    ObservationToken onChange(const Observer& observer, Handler handler)
    {
        return onChangeObservationCenter().addObserver(observer, std::move(handler));
    }

    // For those who change state() themselves and then announce it.
    virtual ChromeStateObservationCenter& onChangeObservationCenter() = 0;
};

LUMIVAST_DI_TYPE(LumivastStreamingAppKit, ChromeService)

class BaseChromeService : public ChromeService {
public:
    BaseChromeService() = default;
    BaseChromeService(const BaseChromeService&) = delete;
    BaseChromeService& operator=(const BaseChromeService&) = delete;

    ChromeState& state() override { return m_state; }
    void showSiteSelector() override { setSiteSelectorVisible(true); }
    void hideSiteSelector() override { setSiteSelectorVisible(false); }
    ChromeStateObservationCenter& onChangeObservationCenter() override { return m_onChangeObservationCenter; }

private:
    void setSiteSelectorVisible(bool visible)
    {
        m_state.siteSelectorVisible = visible;
        m_onChangeObservationCenter.notify(ChromeStateChange::siteSelectorVisibility(), this);
    }

    ChromeState m_state;
    ChromeStateObservationCenter m_onChangeObservationCenter;
};

} // namespace lumivast

/*
 * Turns loosely typed script messages into typed calls on a weakly held delegate. Each action
 * takes the first element of its argument array and checks its shape before anything is passed on,
 * so a malformed message is logged even when no delegate is left. State reports fill gaps with
 * defaults, volume reports are refused unless complete, and play events are only checked.
 */
#include "LumivastStreamingAppKit/web/VideosWebPlugin.h"

#include "LumivastStreamingAppKit/platform/desktop/Url.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"

namespace lumivast {

namespace {

// Null stands for no arguments, arguments that are no array, and an empty array alike. The pointer
// leads into the arguments, so it must not be kept after the handler returns.
const std::any* firstArgument(const quillet::WebPlugin::Arguments& arguments)
{
    const quillet::PlainArray* array = arguments ? quillet::arrayValue(arguments->value()) : nullptr;
    return array && !array->empty() ? &array->front() : nullptr;
}

const std::any* member(const quillet::PlainObject& object, const char* key)
{
    const auto found = object.find(QString::fromLatin1(key));
    return found == object.end() ? nullptr : &found->second;
}

// {"visible": true} alone therefore reaches the delegate as visible, not paused, no rate and not
// zoomable.
bool flag(const quillet::PlainObject& object, const char* key)
{
    const std::any* value = member(object, key);
    return value ? quillet::boolValue(*value).value_or(false) : false;
}

} // namespace

VideosWebPlugin::VideosWebPlugin(platform::WeakReference<VideosWebPluginDelegate> delegate) : m_delegate(std::move(delegate))
{
    declareAction(QStringLiteral("setVideoVisible:"), [this](const Arguments& arguments) {
        const std::any* first = firstArgument(arguments);
        const quillet::PlainObject* state = first ? quillet::objectValue(*first) : nullptr;
        if (!state) {
            platform::standardOutput(QStringLiteral("Wrong parameter"));
            return;
        }
        VideosWebPluginDelegate* delegate = m_delegate.get();
        if (!delegate)
            return;
        const std::any* rate = member(*state, "playbackRate");
        // A rate that cannot be read stays none rather than becoming 0, so the delegate can tell
        // an unknown rate from a reported one.
        const std::optional<double> number = rate ? quillet::numberValue(*rate) : std::nullopt;
        delegate->videoStateDidChange(flag(*state, "visible"), flag(*state, "paused"),
                                      number ? std::optional<float>(float(*number)) : std::nullopt,
                                      flag(*state, "isZoomable"));
    });
    declareAction(QStringLiteral("setVolumeValue:"), [this](const Arguments& arguments) {
        const std::any* first = firstArgument(arguments);
        const quillet::PlainObject* report = first ? quillet::objectValue(*first) : nullptr;
        const std::any* volume = report ? member(*report, "volume") : nullptr;
        const std::any* muted = report ? member(*report, "isVolumeMuted") : nullptr;
        const std::optional<double> volumeValue = volume ? quillet::numberValue(*volume) : std::nullopt;
        const std::optional<bool> mutedValue = muted ? quillet::boolValue(*muted) : std::nullopt;
        // Neither value has a default: a volume without a mute state is refused whole instead of
        // being passed on as unmuted.
        if (!volumeValue || !mutedValue) {
            platform::standardOutput(QStringLiteral("Wrong parameter:"));
            return;
        }
        if (VideosWebPluginDelegate* delegate = m_delegate.get())
            delegate->volumeDidChange(*volumeValue, *mutedValue);
    });
    // Captures nothing, because no delegate call follows; a URL with a host passes silently. Text
    // without a host, such as a bare path, is logged.
    declareAction(QStringLiteral("trackPlayEvent:"), [](const Arguments& arguments) {
        const std::any* first = firstArgument(arguments);
        const std::optional<QString> text = first ? quillet::stringValue(*first) : std::nullopt;
        const std::optional<platform::Url> url = text ? platform::Url::fromString(*text) : std::nullopt;
        if (!url || !url->host() || url->host()->isEmpty())
            platform::standardOutput(QStringLiteral("Wrong parameter"));
    });
}

} // namespace lumivast

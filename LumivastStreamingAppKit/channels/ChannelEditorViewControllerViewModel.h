#pragma once

#include "LumivastStreamingAppKit/channels/ChannelSelectorContext.h"
#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/core/Channel.h"
#include "LumivastStreamingAppKit/core/ChannelSuggestion.h"
#include "LumivastStreamingAppKit/platform/events/WeakReference.h"
#include "LumivastStreamingAppKit/platform/events/reactive/DisposeBag.h"
#include "LumivastStreamingAppKit/platform/events/reactive/PassthroughSubject.h"
#include "LumivastStreamingAppKit/platform/events/reactive/Property.h"
#include "LumivastStreamingAppKit/widgets/EditMode.h"

#include <QImage>
#include <QString>

#include <memory>
#include <optional>

namespace lumivast {

class FavIconDownloadService;

// Which kind of editing is under way; the editor and its suggestion list share it.
enum class ChannelEditorState { newEntry, editMode, channelSuggestion, addNewURL };

// Where the editor's icon comes from. Two states are equal when they are the same case: the
// images are not compared.
struct IconState {
    enum class Kind { defaultIcon, textIcon, channelIcon };

    static IconState defaultIcon(std::optional<QImage> image) { return {Kind::defaultIcon, std::move(image)}; }
    static IconState textIcon(std::optional<QImage> image) { return {Kind::textIcon, std::move(image)}; }
    static IconState channelIcon(std::optional<QImage> image) { return {Kind::channelIcon, std::move(image)}; }

    Kind kind = Kind::defaultIcon;
    std::optional<QImage> image;

    friend bool operator==(const IconState& a, const IconState& b) { return a.kind == b.kind; }
};

// What the editor's owner does with the user's decision.
class ChannelEditorControllerViewModelDelegate : public platform::WeaklyReferenced<ChannelEditorControllerViewModelDelegate> {
public:
    virtual ~ChannelEditorControllerViewModelDelegate() = default;

    virtual void didCancel() = 0;
    virtual void didDelete(const Channel& channel) = 0;
    virtual void didUpdate(const Channel& channel, const CustomChannelData& data) = 0;
    virtual void didAdd(const CustomChannelData& customChannelData) = 0;
    virtual void showIconPicker(const platform::Url& iconURL) = 0;
    // Every edit of the name field, for the suggestion list's filter.
    virtual void didChangeNameFilter(const QString& text) = 0;
};

// The channel editor's values and what they lead to: the editor opens on a context (a stored
// channel, a suggestion, an address or nothing), keeps an icon for the channel (a favicon of the
// typed site, a letter drawn from the name, the application's icon or one the user picked) and
// hands the channel to its delegate, which stores it. It never writes to storage itself.
//
// Favicons are looked up only for a new channel (or one opened on an address) while the
// selector is not in edit mode, half a second after the address text last changed; only the
// latest lookup counts, and it gives up after five seconds. Main thread only.
class ChannelEditorViewControllerViewModel {
public:
    static constexpr double urlDebounceSeconds = 0.5;
    static constexpr double faviconTimeoutSeconds = 5.0;
    static constexpr int faviconRequestSize = 320;
    // A favicon smaller than this in either direction (in device-independent pixels) is ignored.
    static constexpr int minimumFaviconSize = 50;
    static constexpr int textIconSize = 70;
    static inline const QString timeoutErrorDomain = QStringLiteral("Fetch Request Timeout");

    ChannelEditorViewControllerViewModel(platform::Property<ChannelEditorContext> editorContext,
                                         std::shared_ptr<FavIconDownloadService> favIconDownloadService, EditMode editMode,
                                         platform::Property<std::optional<ChannelSuggestion>> channelSuggestion,
                                         bool shouldDisplayChannelSuggestions,
                                         platform::Property<ChannelEditorState> channelEditorState,
                                         platform::PassthroughSubject<bool> channelSuggestionUpdateObserver,
                                         platform::PassthroughSubject<QImage> setCustomIconObserver);
    ~ChannelEditorViewControllerViewModel();

    void setDelegate(platform::WeakReference<ChannelEditorControllerViewModelDelegate> delegate) { m_delegate = std::move(delegate); }

    const platform::Property<ChannelEditorContext>& editorContext() const { return m_editorContext; }
    EditMode editMode() const { return m_editMode; }
    platform::Property<QString> customName() const { return m_customName; }
    platform::Property<QString> channelNameTextFieldEditingString() const { return m_channelNameTextFieldEditingString; }
    platform::Property<QString> siteName() const { return m_siteName; }
    platform::Property<QString> customURL() const { return m_customURL; }
    platform::Property<std::optional<QImage>> customIcon() const { return m_customIcon; }
    platform::Property<bool> isDeleteButtonHidden() const { return m_isDeleteButtonHidden; }
    platform::Property<bool> isSearching() const { return m_isSearching; }
    platform::Property<bool> isValidUrl() const { return m_isValidUrl; }
    // Whether Save has something to store: a name with more than blanks in it and an address
    // that is a whole link.
    platform::Property<bool> canSave() const { return m_canSave; }
    bool shouldDisplayChannelSuggestions() const { return m_shouldDisplayChannelSuggestions; }
    platform::Property<ChannelEditorState> channelEditorState() const { return m_channelEditorState; }
    platform::Property<bool> shouldDisplaySuggestionStackView() const { return m_shouldDisplaySuggestionStackView; }
    bool resultsToDisplayIsEmpty() const { return m_resultsToDisplayIsEmpty; }
    const std::optional<QString>& textIconLetter() const { return m_textIconLetter; }
    platform::Property<IconState> iconState() const { return m_iconState; }
    platform::PassthroughSubject<platform::Void> defaultIconSubject() const { return m_defaultIconSubject; }
    // Why the last Save is not stored yet (the editor stays open and keeps its fields); empty
    // while there is no such problem.
    platform::Property<QString> storeFailure() const { return m_storeFailure; }
    void showStoreFailure(const QString& message) { m_storeFailure.setValue(message); }

    // Hands the channel to the delegate (an update in a `channel` context, else an addition)
    // when canSave() holds. An address that is a link but makes no URL (a host with no name
    // the network knows) is not handed over: storeFailure() says why.
    void save();
    void showIconPicker();
    // Only in a `channel` context.
    void deleteChannel();
    void cancel();

    // The text as it is stored: unchanged when it already starts with "http://" or "https://"
    // (any case), else with "https://" in front; letters beyond ASCII are written as a browser
    // sends them (a host in its ASCII form, anything else percent-encoded). None when that
    // makes no URL.
    static std::optional<platform::Url> normalizedURL(const QString& text);
    // The name as it is stored: as typed, except that every line break (of a pasted text of
    // several lines) becomes one blank, so the name stays one line with its words apart.
    static QString storedName(const QString& text);
    // Whether a name has anything but blanks in it.
    static bool isUsableName(const QString& text);
    // What Save tells of an address it cannot store.
    static inline const QString unusableAddressMessage =
        QStringLiteral("Not saved. This address cannot be read as a web address; check the site's name in it.");
    // The first character of the text (a whole grapheme, leading blanks skipped) upper-cased,
    // drawn white in a 70 x 70 square; none for a text of blanks.
    static std::optional<QImage> letterIcon(const QString& text);

private:
    void apply(const ChannelEditorContext& context);
    void fetchFavicon(const QString& urlText);
    void showDefaultIcon(bool force);
    void showTextIcon(bool force);
    // The letter icon when there is a name, else the default icon.
    void resetIcon(bool force);

    platform::Property<ChannelEditorContext> m_editorContext;
    EditMode m_editMode;
    platform::Property<QString> m_customName{QString()};
    platform::Property<QString> m_channelNameTextFieldEditingString{QString()};
    platform::Property<QString> m_siteName{QStringLiteral("Custom Site")};
    platform::Property<QString> m_customURL{QString()};
    platform::Property<std::optional<QImage>> m_customIcon{std::nullopt};
    platform::Property<bool> m_isDeleteButtonHidden{true};
    std::shared_ptr<FavIconDownloadService> m_favIconDownloadService;
    platform::Property<bool> m_isSearching{false};
    platform::Property<bool> m_isValidUrl{false};
    platform::Property<bool> m_canSave{false};
    platform::Property<std::optional<ChannelSuggestion>> m_channelSuggestion;
    bool m_shouldDisplayChannelSuggestions;
    platform::Property<ChannelEditorState> m_channelEditorState;
    platform::Property<bool> m_shouldDisplaySuggestionStackView{false};
    bool m_resultsToDisplayIsEmpty = false;
    std::optional<QString> m_textIconLetter;
    platform::Property<IconState> m_iconState{IconState::defaultIcon(DefaultChannelProvider::defaultIcon())};
    platform::PassthroughSubject<platform::Void> m_defaultIconSubject;
    platform::Property<QString> m_storeFailure{QString()};
    platform::WeakReference<ChannelEditorControllerViewModelDelegate> m_delegate;
    // Tells the latest favicon lookup from the ones it replaced, whose answers are dropped.
    quint64 m_faviconGeneration = 0;
    platform::Disposable m_faviconDownload;
    // Last, so that every subscription ends before the values it touches go.
    platform::DisposeBag m_disposeBag;
};

} // namespace lumivast

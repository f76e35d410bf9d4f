/*
 * Ties the name, address and icon fields of a channel editor together through observable
 * properties, and turns the user's decision into a call on a weakly held delegate. The constructor
 * wires the reactions: address edits drive validity and a delayed favicon lookup, name edits drive
 * the letter icon, and both drive whether saving is possible. An opened context goes through the
 * same properties, so it sets off the same reactions as typing. The icon state is shared by these
 * paths, and its kind decides who may replace it: a channelIcon survives name edits, while a
 * forced reset replaces it too.
 */
#include "LumivastStreamingAppKit/channels/ChannelEditorViewControllerViewModel.h"

#include "LumivastStreamingAppKit/channels/DefaultChannelProvider.h"
#include "LumivastStreamingAppKit/core/FavIconDownloadService.h"
#include "LumivastStreamingAppKit/core/ImageAssets.h"
#include "LumivastStreamingAppKit/platform/images/ImageDecoding.h"
#include "LumivastStreamingAppKit/platform/process/Log.h"
#include "LumivastStreamingAppKit/widgets/style/GridStyles.h"

#include <QFont>
#include <QPainter>
#include <QTextBoundaryFinder>

#include <algorithm>

namespace lumivast {

using platform::SignalError;

namespace {

bool startsWithScheme(const QString& text)
{
    return text.startsWith(QStringLiteral("http://"), Qt::CaseInsensitive)
        || text.startsWith(QStringLiteral("https://"), Qt::CaseInsensitive);
}

// Of the name as the user sees it: blanks in front of it are no letter of it.
QString firstGrapheme(const QString& text)
{
    const auto start = std::find_if(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
    if (start == text.cend())
        return {};
    const QString rest = text.mid(start - text.cbegin());
    // Cutting by grapheme keeps a letter with its combining accent, or an emoji made of several
    // code units, in one piece; text.left(1) could split them.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, rest);
    const qsizetype end = finder.toNextBoundary();
    // The finder gives -1 when it has no boundary to report. One code unit is then taken, which
    // exists because rest starts at a non-blank.
    return rest.left(end > 0 ? end : 1);
}

} // namespace

// The reactions capture this, so the object has to stay at the address where it was built.
// Subscriptions go into m_disposeBag, which ends them with the object.
ChannelEditorViewControllerViewModel::ChannelEditorViewControllerViewModel(
    platform::Property<ChannelEditorContext> editorContext, std::shared_ptr<FavIconDownloadService> favIconDownloadService,
    EditMode editMode, platform::Property<std::optional<ChannelSuggestion>> channelSuggestion, bool shouldDisplayChannelSuggestions,
    platform::Property<ChannelEditorState> channelEditorState, platform::PassthroughSubject<bool> channelSuggestionUpdateObserver,
    platform::PassthroughSubject<QImage> setCustomIconObserver)
    : m_editorContext(std::move(editorContext)),
      m_editMode(editMode),
      m_favIconDownloadService(std::move(favIconDownloadService)),
      m_channelSuggestion(std::move(channelSuggestion)),
      m_shouldDisplayChannelSuggestions(shouldDisplayChannelSuggestions),
      m_channelEditorState(std::move(channelEditorState))
{
    // Each reaction runs once now, with the values of this moment, then on every change. Their
    // order matters: applying a context sets the name (a letter icon) before the stored icon.
    m_disposeBag.add(m_customURL.debounce(urlDebounceSeconds).observe([this](const QString& text) {
        // Read when the delay has run out, not when the text was typed, so a context applied in
        // between decides whether a lookup starts.
        const ChannelEditorState state = m_channelEditorState.value();
        if (m_editMode != EditMode::off || (state != ChannelEditorState::newEntry && state != ChannelEditorState::addNewURL))
            return;
        // Half-typed text that is no link yet starts no lookup.
        if (platform::isValidURL(text))
            fetchFavicon(text);
    }));
    m_disposeBag.add(m_customURL.map([](const QString& text) { return platform::isValidURL(text); }).bind(m_isValidUrl));
    // Compares with the one message that blames the address: a failure set through
    // showStoreFailure() stays when the address is edited.
    m_disposeBag.add(m_customURL.observe([this](const QString&) {
        // The address that could not be read is gone once the user changes it.
        if (m_storeFailure.value() == unusableAddressMessage)
            m_storeFailure.setValue(QString());
    }));
    m_disposeBag.add(m_customName.bind(m_siteName));
    // With the address no longer valid, a favicon found for it would mislead, so the reset is
    // forced past a channelIcon. Other editor states keep their icon.
    m_disposeBag.add(m_isValidUrl.observe([this](bool valid) {
        if (!valid && m_editMode == EditMode::off && m_channelEditorState.value() == ChannelEditorState::newEntry)
            resetIcon(true);
    }));
    m_disposeBag.add(m_channelNameTextFieldEditingString.observe([this](const QString& text) {
        if (ChannelEditorControllerViewModelDelegate* delegate = m_delegate.get())
            delegate->didChangeNameFilter(text);
        // For a stored channel with matching suggestions, the stack view shows only while the name
        // field is empty. With no matches, typing leaves it as the observer further down set it.
        if (m_editorContext.value().asChannel() && m_shouldDisplayChannelSuggestions && !m_resultsToDisplayIsEmpty)
            m_shouldDisplaySuggestionStackView.setValue(text.isEmpty());
    }));
    // Not forced: renaming redraws the letter but leaves a favicon, a stored icon or a picked one
    // in place.
    m_disposeBag.add(m_customName.observe([this](const QString& name) {
        if (!isUsableName(name))
            showDefaultIcon(false);
        else
            showTextIcon(false);
    }));
    // A state without an image leaves the previous m_customIcon standing instead of clearing it.
    m_disposeBag.add(m_iconState.observe([this](const IconState& state) {
        if (state.image)
            m_customIcon.setValue(state.image);
    }));
    m_disposeBag.add(m_editorContext.observe([this](const ChannelEditorContext& context) { apply(context); }));

    m_shouldDisplaySuggestionStackView.setValue(!m_shouldDisplayChannelSuggestions || !m_editorContext.value().isEmpty());

    m_disposeBag.add(platform::combineLatest(platform::Signal<QString>(m_customName), platform::Signal<QString>(m_customURL))
                         .observe([this](const std::tuple<QString, QString>& pair) {
                             // Clearing both fields brings back the default icon whatever kind was
                             // showing, unlike showDefaultIcon(false), which would spare a
                             // channelIcon.
                             if (std::get<0>(pair).isEmpty() && std::get<1>(pair).isEmpty())
                                 m_iconState.setValue(IconState::defaultIcon(DefaultChannelProvider::defaultIcon()));
                             m_defaultIconSubject.send();
                         }));
    m_disposeBag.add(platform::combineLatest(platform::Signal<QString>(m_customName), platform::Signal<bool>(m_isValidUrl))
                         .map([](const std::tuple<QString, bool>& values) {
                             return isUsableName(std::get<0>(values)) && std::get<1>(values);
                         })
                         .bind(m_canSave));
    m_disposeBag.add(channelSuggestionUpdateObserver.observe([this](bool isEmpty) {
        if (m_editorContext.value().asChannel() && m_shouldDisplayChannelSuggestions) {
            m_resultsToDisplayIsEmpty = isEmpty;
            m_shouldDisplaySuggestionStackView.setValue(isEmpty);
        }
    }));
    // Stored as channelIcon, a picked image outlasts later name edits and is included in what
    // save() hands over.
    m_disposeBag.add(setCustomIconObserver.observe([this](const QImage& image) {
        m_iconState.setValue(IconState::channelIcon(image));
    }));
}

ChannelEditorViewControllerViewModel::~ChannelEditorViewControllerViewModel() = default;

std::optional<platform::Url> ChannelEditorViewControllerViewModel::normalizedURL(const QString& text)
{
    // A scheme is taken as typed only at the start: "myhttpsite.com" still needs one, and
    // "javascript:" with "http" further on must not pass as a web address.
    return platform::internationalUrl(startsWithScheme(text) ? text : QStringLiteral("https://") + text);
}

QString ChannelEditorViewControllerViewModel::storedName(const QString& text)
{
    QString name = text;
    // Must come before the loop: "My\r\nSite" becomes "My Site" here, whereas replacing the two
    // characters one by one would leave two blanks.
    name.replace(QStringLiteral("\r\n"), QStringLiteral(" "));
    // Replaced one for one, so an empty line between two words ("a\n\nb") gives two blanks.
    for (const QChar lineEnd : {QChar(u'\n'), QChar(u'\r'), QChar(u'\v'), QChar(u'\f'), QChar(0x85), QChar(QChar::LineSeparator),
                                QChar(QChar::ParagraphSeparator)})
        name.replace(lineEnd, u' ');
    return name;
}

bool ChannelEditorViewControllerViewModel::isUsableName(const QString& text)
{
    // An empty text has no character to pass the test, so it is not usable either.
    return std::any_of(text.cbegin(), text.cend(), [](QChar c) { return !c.isSpace(); });
}

std::optional<QImage> ChannelEditorViewControllerViewModel::letterIcon(const QString& text)
{
    // Upper-casing can lengthen the text: "ß" becomes "SS", and both letters are then drawn.
    const QString letter = firstGrapheme(text).toUpper();
    if (letter.isEmpty())
        return std::nullopt;
    // Drawn at twice the size so that it stays sharp on dense screens.
    constexpr qreal scale = 2;
    // 70 x 2 gives 140 x 140 real pixels. With the ratio set below, before the painter is opened,
    // drawing still uses coordinates from 0 to 70.
    QImage image(QSize(textIconSize, textIconSize) * scale, QImage::Format_ARGB32_Premultiplied);
    image.setDevicePixelRatio(scale);
    // A new QImage holds uninitialised pixels, so it has to be filled before anything is drawn on
    // it.
    image.fill(style::palette::clear());
    QPainter painter(&image);
    painter.setRenderHint(QPainter::TextAntialiasing);
    QFont font;
    font.setPixelSize(60);
    font.setWeight(QFont::Medium);
    painter.setFont(font);
    painter.setPen(style::channelEditor().lettermark);
    // The letter sits 3 points above the middle.
    painter.drawText(QRectF(0, -3, textIconSize, textIconSize), Qt::AlignCenter, letter);
    return image;
}

// Tests the current values itself rather than reading m_canSave, so a call made while saving is
// not possible does nothing.
void ChannelEditorViewControllerViewModel::save()
{
    const QString text = m_customURL.value();
    const QString name = storedName(m_customName.value());
    if (!isUsableName(name) || !platform::isValidURL(text))
        return;
    // Passing isValidURL() does not guarantee a URL here. This case is reported to the user,
    // whereas the checks above return silently.
    const std::optional<platform::Url> url = normalizedURL(text);
    if (!url) {
        m_storeFailure.setValue(unusableAddressMessage);
        return;
    }
    // A letter or the default icon is drawn from the name wherever the channel shows, so it is
    // not stored: stored, it would keep the letter of the old name after a rename.
    const IconState icon = m_iconState.value();
    const CustomChannelData data{name, *url, icon.kind == IconState::Kind::channelIcon ? icon.image : std::nullopt};
    ChannelEditorControllerViewModelDelegate* delegate = m_delegate.get();
    if (!delegate)
        return;
    // The property hands out a copy: the channel must not point into a temporary.
    const ChannelEditorContext context = m_editorContext.value();
    // The pointer leads into the local context, so the channel passed to the delegate lives only
    // until this call returns; a delegate that needs it longer has to copy it.
    if (const Channel* channel = context.asChannel())
        delegate->didUpdate(*channel, data);
    else
        delegate->didAdd(data);
}

// Needs only an address that normalizes to a URL; neither a name nor isValidURL() is asked for.
// Otherwise nothing happens and no failure is shown.
void ChannelEditorViewControllerViewModel::showIconPicker()
{
    const std::optional<platform::Url> url = normalizedURL(m_customURL.value());
    if (!url)
        return;
    if (ChannelEditorControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->showIconPicker(*url);
}

void ChannelEditorViewControllerViewModel::deleteChannel()
{
    // Kept in a local for the same reason as in save(): channel points into it.
    const ChannelEditorContext context = m_editorContext.value();
    const Channel* channel = context.asChannel();
    if (!channel)
        return;
    if (ChannelEditorControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->didDelete(*channel);
}

void ChannelEditorViewControllerViewModel::cancel()
{
    if (ChannelEditorControllerViewModelDelegate* delegate = m_delegate.get())
        delegate->didCancel();
}

// Sets the editor state before the address, because the validity reaction reads the state and
// would force an icon reset while it is still newEntry. An empty context matches no branch and
// leaves the fields alone.
void ChannelEditorViewControllerViewModel::apply(const ChannelEditorContext& context)
{
    if (const Channel* channel = context.asChannel()) {
        m_channelEditorState.setValue(ChannelEditorState::editMode);
        m_customName.setValue(channel->name);
        // A stored address that yields no URL opens as an empty field.
        const std::optional<platform::Url> url = channel->channelURL.url();
        m_customURL.setValue(url ? url->absoluteString() : QString());
        // Without a stored image, the letter icon drawn when the name was set above remains.
        if (channel->iconImage) {
            m_iconState.setValue(IconState::channelIcon(platform::decodeImage(*channel->iconImage, platform::ImageOrigin::channelStore)));
        }
        m_isDeleteButtonHidden.setValue(false);
    } else if (const ChannelSuggestion* suggestion = context.asChannelSuggestion()) {
        m_channelEditorState.setValue(ChannelEditorState::channelSuggestion);
        m_customName.setValue(suggestion->title);
        m_customURL.setValue(suggestion->url.absoluteString());
        // The asset name is the suggestion's local name plus a suffix: "news" looks up
        // "news_color".
        m_iconState.setValue(IconState::channelIcon(ImageAssets::main().image(suggestion->iconImage.localName + QStringLiteral("_color"))));
        m_isDeleteButtonHidden.setValue(m_editMode == EditMode::off);
    } else if (const platform::Url* url = context.asUrl()) {
        // This state lets the debounced reaction look up a favicon for the given address, which
        // the channel and suggestion states do not.
        m_channelEditorState.setValue(ChannelEditorState::addNewURL);
        m_customURL.setValue(url->absoluteString());
    }
}

void ChannelEditorViewControllerViewModel::fetchFavicon(const QString& urlText)
{
    const std::optional<platform::Url> url = normalizedURL(urlText);
    if (!url || !m_favIconDownloadService)
        return;
    // Set before subscribing, so that an answer delivered at once can still switch it off.
    m_isSearching.setValue(true);
    // If lookup 1 is replaced by lookup 2, a late answer carrying 1 no longer equals the counter.
    // It then neither changes the icon nor ends the search indication of lookup 2.
    const quint64 generation = ++m_faviconGeneration;
    const auto isLatest = [this, generation] { return generation == m_faviconGeneration; };
    // Replacing the earlier lookup ends its subscription (and its timeout): its answer, whenever
    // it comes, belongs to an address the user no longer shows.
    m_faviconDownload = m_favIconDownloadService->downloadPreferred(*url, faviconRequestSize, faviconRequestSize)
                            .observeOnMain()
                            .timeout(faviconTimeoutSeconds, SignalError(timeoutErrorDomain, 0))
                            .observe(
                                [this, isLatest](const QImage& image) {
                                    if (!isLatest())
                                        return;
                                    // Measured after dividing by the pixel ratio: 96 pixels at
                                    // ratio 2 count as 48 and are refused, 100 count as 50 and
                                    // pass. A refused image leaves the current icon and still ends
                                    // the search.
                                    const QSizeF size = image.deviceIndependentSize();
                                    if (size.width() >= minimumFaviconSize && size.height() >= minimumFaviconSize)
                                        m_iconState.setValue(IconState::channelIcon(image));
                                    m_isSearching.setValue(false);
                                },
                                [this, isLatest](const SignalError& error) {
                                    if (!isLatest())
                                        return;
                                    // Reached on a timeout as well. Forced, so an icon found for
                                    // an earlier address does not stay beside this one.
                                    resetIcon(true);
                                    platform::standardOutput(QStringLiteral("[Fetch Icon] Error getting Favicon: ")
                                                             + error.localizedDescription());
                                    m_isSearching.setValue(false);
                                },
                                [this, isLatest] {
                                    // A lookup may complete without having delivered an image, so
                                    // the search indication is ended here too.
                                    if (!isLatest())
                                        return;
                                    platform::standardOutput(QStringLiteral("Favicon Completed"));
                                    m_isSearching.setValue(false);
                                });
}

// Without force, a channelIcon is kept; with force, it is replaced.
void ChannelEditorViewControllerViewModel::showDefaultIcon(bool force)
{
    if (!force && m_iconState.value().kind == IconState::Kind::channelIcon)
        return;
    m_iconState.setValue(IconState::defaultIcon(DefaultChannelProvider::defaultIcon()));
}

void ChannelEditorViewControllerViewModel::showTextIcon(bool force)
{
    if (!force && m_iconState.value().kind == IconState::Kind::channelIcon)
        return;
    const QString name = m_customName.value();
    // A blank name gives no image. The state still becomes textIcon, while m_textIconLetter keeps
    // the last letter drawn; a new letter is recorded before the state changes, so observers of
    // the state find the matching one.
    std::optional<QImage> icon = letterIcon(name);
    if (icon)
        m_textIconLetter = firstGrapheme(name).toUpper();
    m_iconState.setValue(IconState::textIcon(std::move(icon)));
}

// Passes force on unchanged, so the caller decides whether a channelIcon may be lost.
void ChannelEditorViewControllerViewModel::resetIcon(bool force)
{
    if (!isUsableName(m_customName.value()))
        showDefaultIcon(force);
    else
        showTextIcon(force);
}

} // namespace lumivast

/*
 * Maps the eight playback speeds to their factors, titles and menu identifiers through one table
 * indexed by the enum value. A menu entry carries its identifier as data; selectPlaybackRate()
 * reads that back to a case, sends the factor to the viewer and records the choice. The selection
 * then ignores differing reports from the video until the chosen rate arrives or the wait runs
 * out. The play/pause image is picked separately, from the video state alone.
 */
#include "LumivastStreamingAppKit/playback/PlaybackRate.h"

#include "LumivastStreamingAppKit/platform/images/VectorImage.h"
#include "LumivastStreamingAppKit/widgets/ImageExtensions.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

#include <QAction>
#include <QMenu>

#include <charconv>
#include <iterator>

namespace lumivast {

namespace {

// The two titles differ only for `normal`, whose menu entry also says it is the default.
struct Row {
    float factor;
    const char* menuTitle;
    const char* buttonTitle;
};

// In declaration order of the cases.
constexpr Row rows[] = {
    {0.5f, "0.5x", "0.5x"}, {0.8f, "0.8x", "0.8x"}, {1.0f, "1x - default", "1x"}, {1.2f, "1.2x", "1.2x"},
    {1.5f, "1.5x", "1.5x"}, {1.8f, "1.8x", "1.8x"}, {2.0f, "2x", "2x"},           {3.0f, "3x", "3x"},
};
// This catches a missing or extra row but not two swapped ones: rowOf() indexes by enum value, so
// the order must be kept by hand.
static_assert(std::size(rows) == std::size_t(PlaybackRate::triple) + 1);

const Row& rowOf(PlaybackRate rate)
{
    return rows[rate.value()];
}

} // namespace

const std::array<PlaybackRate, 8>& PlaybackRate::allCases()
{
    static const std::array<PlaybackRate, 8> cases{half, eighth, normal, oneQuarter, oneHalf, oneEighth, double_, triple};
    return cases;
}

std::optional<PlaybackRate> PlaybackRate::fromFactor(float factor)
{
    for (const PlaybackRate rate : allCases()) {
        // Exact equality works because both sides are 32-bit floats: a parsed "0.8" rounds to the
        // same value as 0.8f.
        if (rate.factor() == factor)
            return rate;
    }
    return std::nullopt;
}

std::optional<PlaybackRate> PlaybackRate::fromMenuItemIdentifier(const QString& identifier)
{
    // from_chars takes no blanks and no sign, and must consume the whole text: " 1.0", "1.0 ",
    // "+1.0" and "1x" are no numbers here, as they were none where the identifiers came from.
    const QByteArray text = identifier.toUtf8();
    float factor = 0;
    const char* end = text.constData() + text.size();
    // The general format also reads an exponent, so "5e-1" gives `half`. "1.25" parses whole too,
    // but no case has that factor, so the result is still none.
    const auto [stop, error] = std::from_chars(text.constData(), end, factor, std::chars_format::general);
    if (text.isEmpty() || error != std::errc() || stop != end)
        return std::nullopt;
    return fromFactor(factor);
}

float PlaybackRate::factor() const
{
    return rowOf(*this).factor;
}

QString PlaybackRate::menuTitle() const
{
    return QString::fromLatin1(rowOf(*this).menuTitle);
}

QString PlaybackRate::buttonTitle() const
{
    return QString::fromLatin1(rowOf(*this).buttonTitle);
}

QString PlaybackRate::menuItemIdentifier() const
{
    char buffer[32];
    const auto result = std::to_chars(std::begin(buffer), std::end(buffer), factor());
    QString text = QString::fromLatin1(buffer, result.ptr - buffer);
    // The shortest text for 1.0f is "1", which becomes "1.0" here; "0.5" already has its point and
    // stays.
    if (!text.contains(QLatin1Char('.')))
        text += QStringLiteral(".0");
    return text;
}

std::optional<PlaybackRate> PlaybackRate::stepped(bool faster) const
{
    // Computed as an int so that a step past either end can be tested before the cast: slower than
    // `half` gives -1, faster than `triple` gives 8.
    const int next = m_case + (faster ? 1 : -1);
    if (next < half || next > triple)
        return std::nullopt;
    return PlaybackRate(Case(next));
}

PlaybackRate PlaybackRate::following(const ContentViewerVideoState& state) const
{
    const std::optional<float> rate = state.rate();
    if (!rate || *rate == factor())
        return *this;
    return fromFactor(*rate).value_or(*this);
}

void PlaybackRateSelection::choose(PlaybackRate rate, Clock::time_point now)
{
    // Set before the rate, so that a follow() called while setValue() runs already finds the wait
    // in force. Choosing again restarts the full wait.
    m_awaitedUntil = now + awaitLimit;
    m_rate.setValue(rate);
}

void PlaybackRateSelection::follow(const ContentViewerVideoState& state, Clock::time_point now)
{
    if (m_awaitedUntil) {
        // After 1.5 is chosen, a report of 1.0 at 0.3 s is ignored, and so is one without a rate.
        // A report of 1.5, or whatever report comes at 1 s or later, ends the wait and is
        // followed. No timer runs: the limit is only checked when a report comes.
        if (state.rate() != m_rate.value().factor() && now < *m_awaitedUntil)
            return;
        m_awaitedUntil.reset();
    }
    m_rate.setValue(m_rate.value().following(state));
}

std::unique_ptr<QMenu> makePlaybackRateMenu(PlaybackRate selected)
{
    auto menu = std::make_unique<QMenu>(QStringLiteral("PlaybackRate"));
    for (const PlaybackRate rate : PlaybackRate::allCases()) {
        QAction* item = menu->addAction(QStringLiteral("  ") + rate.menuTitle());
        item->setCheckable(true);
        item->setChecked(rate == selected);
        item->setData(rate.menuItemIdentifier());
    }
    return menu;
}

void selectPlaybackRate(const QAction& item, ContentViewer* viewer, PlaybackRateSelection& selection)
{
    // An action without data stops here, and a number is not turned into text that might pass for
    // an identifier.
    if (item.data().typeId() != QMetaType::QString)
        return;
    const std::optional<PlaybackRate> rate = PlaybackRate::fromMenuItemIdentifier(item.data().toString());
    if (!rate)
        return;
    // The viewer is told first, so choose() has the last word over a report handled during
    // perform().
    if (viewer)
        viewer->perform(ContentViewerCommand::playbackRate(rate->factor()));
    selection.choose(*rate);
}

std::optional<QPixmap> playPauseImage(const ContentViewerVideoState& state, QSize size, qreal devicePixelRatio,
                                      const platform::Bundle& bundle)
{
    if (state.isPlaying())
        return platform::vectorImage(QStringLiteral("chrome_pause_button"), size, devicePixelRatio, bundle);
    if (state.isPaused())
        return platform::vectorImage(QStringLiteral("chrome_play_button"), size, devicePixelRatio, bundle);
    // Neither playing nor paused: only this icon is tinted, the other two are returned as drawn.
    const std::optional<QPixmap> image = platform::vectorImage(QStringLiteral("pip_play_icon2"), size, devicePixelRatio, bundle);
    if (!image)
        return std::nullopt;
    return tinted(*image, style::palette::hoverFill());
}

} // namespace lumivast

/*
 * Shows one genre as a check box and passes clicks on without changing the model itself.
 * setViewModel() drops the old binding, stores the new model and lets configure() bind the box to
 * its selection; a click travels the other way, through the model's delegate, as a genre id.
 */
#include "LumivastStreamingAppKit/discovery/MediasFilterGenresCollectionViewitem.h"

#include "LumivastStreamingAppKit/platform/events/reactive/WidgetBindings.h"
#include "LumivastStreamingAppKit/widgets/PlainText.h"
#include "LumivastStreamingAppKit/widgets/StyleColors.h"

#include <QCheckBox>
#include <QVBoxLayout>

namespace lumivast {

MediasFilterGenresCollectionViewitem::MediasFilterGenresCollectionViewitem(QWidget* parent)
    : QWidget(parent), m_mediasFilterGenre(new QCheckBox(this))
{
    setObjectName(QStringLiteral("MediasFilterGenresCollectionViewitem"));
    setFixedSize(itemWidth, itemHeight);
    setSizePolicy(QSizePolicy::Fixed, QSizePolicy::Fixed);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->addWidget(m_mediasFilterGenre);
    m_mediasFilterGenre->setObjectName(QStringLiteral("mediasFilterGenre"));
    QPalette palette = m_mediasFilterGenre->palette();
    // Styles differ in the role they draw the label with, so both get the colour.
    palette.setColor(QPalette::WindowText, style::palette::text());
    palette.setColor(QPalette::ButtonText, style::palette::text());
    m_mediasFilterGenre->setPalette(palette);
    // The box keeps its own state between clicks; a click only reports the genre.
    connect(m_mediasFilterGenre, &QCheckBox::clicked, this, &MediasFilterGenresCollectionViewitem::genreButtonClicked);
}

void MediasFilterGenresCollectionViewitem::setViewModel(std::shared_ptr<MediasFilterGenreCollectionViewItemViewModel> viewModel)
{
    // Must come before the new binding is added, or the previous model would go on driving the box
    // of a reused cell.
    m_disposeBag.dispose();
    m_viewModel = std::move(viewModel);
    configure();
}

void MediasFilterGenresCollectionViewitem::configure()
{
    if (!m_viewModel) {
        m_mediasFilterGenre->setText(QString());
        m_mediasFilterGenre->setChecked(false);
        return;
    }
    // "Kids & Family" is a name, not a keyboard shortcut.
    QString title = m_viewModel->mediaGenre().genre.name;
    // The doubled ampersand is drawn as a single one. replace() edits in place, so it works on a
    // copy and the tool tip takes the untouched name.
    m_mediasFilterGenre->setText(title.replace(u'&', QStringLiteral("&&")));
    m_mediasFilterGenre->setToolTip(plainToolTip(m_viewModel->mediaGenre().genre.name));
    m_disposeBag.add(platform::bindChecked(m_viewModel->isSelected(), m_mediasFilterGenre));
}

// Runs on QCheckBox::clicked, which setChecked() does not emit, so a selection changed from code
// cannot come back here as another toggle.
void MediasFilterGenresCollectionViewitem::genreButtonClicked()
{
    if (!m_viewModel)
        return;
    if (MediasFilterGenreCollectionViewItemViewModelDelegate* delegate = m_viewModel->delegate())
        delegate->toggleGenreSelection(m_viewModel->mediaGenre().genre.id);
}

} // namespace lumivast

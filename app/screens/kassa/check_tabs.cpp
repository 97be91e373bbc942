/*
 * Assembles a track with two equally wide tabs and leaves the selection to the caller. A tap only
 * reports an index through `choose`; nothing here restyles the tabs, so a new selection or client
 * mark shows once the caller builds another track. Colours, heights and object names come from the
 * look passed in.
 */
#include "app/screens/kassa/check_tabs.h"

#include "app/widgets/ui.h"

#include <QHBoxLayout>

QWidget* checkTabs(const CheckTabsLook& look, int selected, bool hasClient, std::function<void(int index)> choose)
{
    auto* track = new QWidget;
    track->setObjectName(look.trackName);
    track->setAttribute(Qt::WA_StyledBackground);
    // The id selector keeps the rule off the tabs inside the track. name() yields #RRGGBB, so an
    // alpha in `look.track` has no effect.
    track->setStyleSheet(QStringLiteral("#%1 { background: %2; border-radius: 11px; }").arg(look.trackName, look.track.name()));
    auto* row = new QHBoxLayout(track);
    row->setContentsMargins(3, 3, 3, 3);
    row->setSpacing(3);
    const QStringList labels{QStringLiteral("Чек"), QStringLiteral("Клиент")};
    for (int index = 0; index < 2; ++index) {
        const bool chosen = selected == index;
        // The lambda holds its own copy of `choose`, which must be callable, because taps come
        // long after this function has returned.
        auto* tab = new HoverBox(chosen ? look.selected : look.other, [choose, index] { choose(index); });
        tab->setObjectName(look.tabName);
        tab->setText(labels[index]);
        tab->setAccessibleName(labels[index]);
        tab->setProperty("selected", chosen);
        tab->setFixedHeight(look.height);
        auto* inner = new QHBoxLayout(tab);
        inner->setContentsMargins(0, 0, 0, 0);
        inner->setSpacing(4);
        // This stretch and its twin after the tick keep label and tick centred as one group.
        inner->addStretch(1);
        auto* text = new AppLabel(labels[index], AppTheme::sans({.size = 13.5, .weight = 600, .color = chosen ? look.selectedText : look.otherText}), tab);
        // The label lies over the tab and would otherwise catch the tap meant for the HoverBox.
        text->setAttribute(Qt::WA_TransparentForMouseEvents);
        inner->addWidget(text);
        if (index == 1 && hasClient) {
            auto* tick = new AppLabel(QStringLiteral("✓"), AppTheme::sans({.size = 13, .weight = 700,
                                                                           .color = AppTheme::color(AppTheme::success)}), tab);
            tick->setObjectName(QStringLiteral("clientTick"));
            tick->setAttribute(Qt::WA_TransparentForMouseEvents);
            inner->addWidget(tick);
        }
        inner->addStretch(1);
        row->addWidget(tab, 1);
    }
    return track;
}

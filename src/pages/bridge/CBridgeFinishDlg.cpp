/*
 * Builds the bridge wizard's last page as a vertical stack: the skin's finish picture, and below
 * it the translated finish message, both centred. The message wraps to the page width.
 */
#include "pages/bridge/CBridgeFinishDlg.h"

#include "forms/bridge/bridge_messages.h"
#include "pages/common/tab_view_parts.h"

#include <QLabel>
#include <QPixmap>
#include <QVBoxLayout>

namespace cpe {
namespace {

constexpr int kMargin = 24;

} // namespace

CBridgeFinishDlg::CBridgeFinishDlg(const ShellLook& look, QWidget* parent) : QWidget(parent) {
    PrepareTabBody(look, this, "CBridgeFinishDlg");
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(kMargin, kMargin, kMargin, kMargin);
    auto* picture = new QLabel(this);
    picture->setObjectName("finishPicture");
    picture->setPixmap(QPixmap(look.Skin("bridge_finish.jpg")));
    picture->setAlignment(Qt::AlignCenter);
    layout->addWidget(picture, 0, Qt::AlignHCenter);
    auto* text = new QLabel(Tr(bridge_message::kFinish), this);
    text->setObjectName("finishText");
    text->setFont(look.StaticFont());
    text->setWordWrap(true);
    text->setAlignment(Qt::AlignCenter);
    layout->addWidget(text);
    // The trailing stretch takes the spare height, so the picture and text stay at the top instead
    // of spreading down the page.
    layout->addStretch();
}

} // namespace cpe

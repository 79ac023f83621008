/*
 * Exposes the page bar to accessibility tools as a group with one child per button position.
 * Factory gives Qt a PagerAccessible for each bar. child creates a PagerButtonAccessible for a
 * position when first asked, registers it with QAccessible and keeps its id in buttons_, and the
 * destructor deletes those. A button reads its label from the bar by index each time, so
 * relabelling needs no new interfaces; the QPointer makes it invalid once the bar is gone.
 */
#include "shell/widgets/PagerAccessible.h"

#include "lang/language.h"
#include "shell/forms/pager_labels.h"
#include "shell/widgets/CTMultiPages.h"

#include <QPointer>

namespace cpe {
namespace {

// One button of the bar. It holds the bar and its position, so it answers for whatever label
// stands there now.
class PagerButtonAccessible : public QAccessibleInterface, public QAccessibleActionInterface {
public:
    PagerButtonAccessible(CTMultiPages* pager, int index) : pager_(pager), index_(index) {}
    int index() const { return index_; }

    // Also invalid when a relabel leaves fewer buttons than this index.
    bool isValid() const override { return pager_ && index_ < static_cast<int>(pager_->labels().size()); }
    QObject* object() const override { return nullptr; }
    QWindow* window() const override { return pager_ ? pager_->window()->windowHandle() : nullptr; }
    // Asks Qt for the bar's interface, which the factory supplies.
    QAccessibleInterface* parent() const override { return QAccessible::queryAccessibleInterface(pager_); }
    QAccessibleInterface* child(int) const override { return nullptr; }
    int childCount() const override { return 0; }
    int indexOfChild(const QAccessibleInterface*) const override { return -1; }
    QAccessibleInterface* childAt(int, int) const override { return nullptr; }
    QAccessible::Role role() const override {
        return Label() == kPagerEllipsis ? QAccessible::StaticText : QAccessible::Button;
    }
    QString text(QAccessible::Text t) const override {
        if (t != QAccessible::Name || !isValid()) {
            return {};
        }
        const int label = Label();
        return label == kPagerEllipsis
                   ? QStringLiteral("...")
                   : QString::fromStdString(TranslateText("Page")) + " " + QString::number(label);
    }
    void setText(QAccessible::Text, const QString&) override {}
    QRect rect() const override {
        if (!isValid()) {
            return {};
        }
        const QRect local = pager_->ButtonRects()[static_cast<std::size_t>(index_)];
        // Accessibility rectangles are in screen coordinates, so the bar-local rectangle is mapped
        // out.
        return QRect(pager_->mapToGlobal(local.topLeft()), local.size());
    }
    QAccessible::State state() const override {
        QAccessible::State s;
        if (!isValid()) {
            s.invalid = true;
            return s;
        }
        s.checkable = true;
        s.checked = Label() == pager_->currentPage();
        // The current page reports checked and not disabled; an ellipsis, neither selectable nor
        // current, reports disabled.
        s.disabled = !PagerSelectable(Label(), pager_->currentPage()) && !s.checked;
        return s;
    }
    void* interface_cast(QAccessible::InterfaceType type) override {
        return type == QAccessible::ActionInterface ? static_cast<QAccessibleActionInterface*>(this)
                                                    : nullptr;
    }
    QStringList actionNames() const override {
        return isValid() && PagerSelectable(Label(), pager_->currentPage()) ? QStringList{pressAction()}
                                                                            : QStringList{};
    }
    void doAction(const QString& name) override {
        if (name == pressAction() && isValid() && PagerSelectable(Label(), pager_->currentPage())) {
            // ChooseLabel checks the label again before the bar emits pageChosen.
            pager_->ChooseLabel(index_);
        }
    }
    QStringList keyBindingsForAction(const QString&) const override { return {}; }

private:
    QPointer<CTMultiPages> pager_;
    int index_;

    int Label() const { return pager_->labels()[static_cast<std::size_t>(index_)]; }
};

QAccessibleInterface* Factory(const QString& className, QObject* object) {
    // Matched by the class name with its namespace; any other class gets nullptr, and Qt falls
    // back to its own interfaces.
    if (className == QLatin1String("cpe::CTMultiPages") && object && object->isWidgetType()) {
        return new PagerAccessible(static_cast<CTMultiPages*>(object));
    }
    return nullptr;
}

} // namespace

PagerAccessible::PagerAccessible(CTMultiPages* pager) : QAccessibleWidget(pager, QAccessible::Grouping) {}

// Ids left at 0 were never created, so there is nothing to delete for them.
PagerAccessible::~PagerAccessible() {
    for (QAccessible::Id id : buttons_) {
        if (id != 0) {
            QAccessible::deleteAccessibleInterface(id);
        }
    }
}

CTMultiPages* PagerAccessible::pager() const {
    return static_cast<CTMultiPages*>(widget());
}

int PagerAccessible::childCount() const {
    return static_cast<int>(pager()->labels().size());
}

QAccessibleInterface* PagerAccessible::child(int index) const {
    if (index < 0 || index >= childCount()) {
        return nullptr;
    }
    QAccessible::Id& id = buttons_[static_cast<std::size_t>(index)];
    if (id != 0) {
        // A cached id can outlive its interface, so it is looked up again; when it is gone, a new
        // interface is made and registered.
        if (QAccessibleInterface* known = QAccessible::accessibleInterface(id)) {
            return known;
        }
    }
    auto* button = new PagerButtonAccessible(pager(), index);
    id = QAccessible::registerAccessibleInterface(button);
    return button;
}

int PagerAccessible::indexOfChild(const QAccessibleInterface* child) const {
    const auto* button = dynamic_cast<const PagerButtonAccessible*>(child);
    // Only button interfaces that are still valid and belong to this bar get an index.
    return button && button->isValid() && child->parent() == this ? button->index() : -1;
}

QAccessibleInterface* PagerAccessible::childAt(int x, int y) const {
    // Qt passes screen coordinates; they are mapped into the bar before hit-testing the buttons.
    const QPoint local = pager()->mapFromGlobal(QPoint(x, y));
    const std::vector<QRect> rects = pager()->ButtonRects();
    for (int i = 0; i < static_cast<int>(rects.size()); ++i) {
        if (rects[static_cast<std::size_t>(i)].contains(local)) {
            return child(i);
        }
    }
    return nullptr;
}

void PagerAccessible::Install() {
    // A function-local static runs its initialiser only once, so the factory is installed once
    // however many bars are built.
    static const bool installed = [] {
        QAccessible::installFactory(&Factory);
        return true;
    }();
    (void)installed;
}

} // namespace cpe

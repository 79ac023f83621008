#pragma once

#include "shell/forms/pager_labels.h"

#include <QAccessibleWidget>
#include <array>

namespace cpe {

class CTMultiPages;

// The page-number bar as screen readers and test tools see it: a group (its name says the page
// and the count) whose children are its buttons, each a push button named by its page (or
// "..."), the current one checked, the selectable ones pressable.
class PagerAccessible : public QAccessibleWidget {
public:
    explicit PagerAccessible(CTMultiPages* pager);
    ~PagerAccessible() override;

    int childCount() const override;
    QAccessibleInterface* child(int index) const override;
    int indexOfChild(const QAccessibleInterface* child) const override;
    QAccessibleInterface* childAt(int x, int y) const override;

    // Installed once for the process; Qt then asks it for every bar.
    static void Install();

private:
    CTMultiPages* pager() const;

    // One interface per button position, made when first asked for and kept while the bar lives.
    mutable std::array<QAccessible::Id, kPagerMaxButtons> buttons_{};
};

} // namespace cpe

#pragma once

#include "forms/common/PageWorker.h"
#include "forms/fleet/CopySettingsForm.h"
#include "pages/common/CTabbedEditorDlg.h"
#include "pages/common/QtPageServices.h"

#include <QTimer>
#include <array>

class QCheckBox;
class QLabel;
class QTableWidget;

namespace cpe {

class CTButtonPicture;

// "Copy settings": the open configuration dialog's device is the source. Three steps in one
// dialog: the groups to copy and the devices that receive them, the preview of what each device
// would change, then the result of Send. The behaviour is in CopySettingsForm; the send runs on a
// worker and the result table fills as devices are verified. The outcome becomes the page's notice.
class CCopySettingsDlg : public CTabbedEditorDlg {
    Q_OBJECT
public:
    enum Step { kChooseStep, kPreviewStep, kResultStep };
    static constexpr int kPollMs = 200;

    CCopySettingsDlg(const ShellLook& look, const ap_info_stu& source, const PageServices& services,
                     IOperatorMessages& messages, DeviceListForm& list, QWidget* parent = nullptr);
    ~CCopySettingsDlg() override;

    CopySettingsForm& form() { return form_; }
    QCheckBox* groupBox(SettingGroup group) const;
    QCheckBox* tickAllBox() const { return tickAll_; }
    QTableWidget* targetTable() const { return targets_; }
    QTableWidget* previewTable() const { return preview_; }
    QTableWidget* resultTable() const { return result_; }
    QLabel* resultLabel() const { return resultLabel_; }
    CTButtonPicture* backButton() const { return back_; }
    CTButtonPicture* nextButton() const { return next_; }

    void OnNext();
    void OnBack();
    // Copies the worker's outcomes into the result table; at the end, the page's notice.
    void OnPoll();

private:
    void BuildChooseStep();
    void BuildPreviewStep();
    void BuildResultStep();
    void ShowStep(Step step);
    void FillPreview();
    void FillResult();

    CopySettingsForm form_;
    DeviceListForm& list_;
    IOperatorMessages& messages_;
    std::array<QCheckBox*, CopySettingsForm::kGroups.size()> groups_{};
    QCheckBox* tickAll_ = nullptr;
    QTableWidget* targets_ = nullptr;
    QTableWidget* preview_ = nullptr;
    QLabel* previewLabel_ = nullptr;
    QTableWidget* result_ = nullptr;
    QLabel* resultLabel_ = nullptr;
    CTButtonPicture* back_ = nullptr;
    CTButtonPicture* next_ = nullptr;
    QTimer poll_;
    PageWorker worker_; // last: stopped before the form goes
};

} // namespace cpe

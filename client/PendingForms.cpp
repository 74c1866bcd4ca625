#include "PendingForms.h"

TPendingForm::TPendingForm(const QString& Name, const QString& Caption, QWidget* Owner)
    : QWidget(Owner, Qt::Window)
{
    setObjectName(Name);
    setWindowTitle(Caption);
    setAttribute(Qt::WA_QuitOnClose, false);
}

QPointer<TSearchOptionsFrm> SearchOptionsFrm;
TSearchOptionsFrm::TSearchOptionsFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("SearchOptionsFrm"), QStringLiteral("Search Options"), Owner)
{
}

QPointer<TCSFFrm> CSFFrm;
TCSFFrm::TCSFFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("CSFFrm"), QStringLiteral("Custom Search Form"), Owner)
{
}

QPointer<TUELFrm> UELFrm;
TUELFrm::TUELFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("UELFrm"), QStringLiteral("User Event Log"), Owner)
{
}

QPointer<TWorkTraysFrm> WorkTraysFrm;
TWorkTraysFrm::TWorkTraysFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("WorkTraysFrm"), QStringLiteral("Check-Out Drawers"), Owner)
{
}

QPointer<TPDFTraysFrm> PDFTraysFrm;
TPDFTraysFrm::TPDFTraysFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("PDFTraysFrm"), QStringLiteral("PDF Trays"), Owner)
{
}

QPointer<TCommentsFrm> CommentsFrm;
TCommentsFrm::TCommentsFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("CommentsFrm"), QStringLiteral("Comments"), Owner)
{
}

QPointer<TCSsFrm> CSsFrm;
TCSsFrm::TCSsFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("CSsFrm"), QStringLiteral("Comment Sheets"), Owner)
{
}

QPointer<TP2PFrm> P2PFrm;
TP2PFrm::TP2PFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("P2PFrm"), QStringLiteral("Publish to Portal"), Owner)
{
}

QPointer<TExportFrm> ExportFrm;
TExportFrm::TExportFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("ExportFrm"), QStringLiteral("Export"), Owner)
{
}

QPointer<TP2WFrm> P2WFrm;
TP2WFrm::TP2WFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("P2WFrm"), QStringLiteral("Publish to Web"), Owner)
{
}

QPointer<TLayoutDFsFrm> LayoutDFsFrm;
TLayoutDFsFrm::TLayoutDFsFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("LayoutDFsFrm"), QStringLiteral("Layout Dynasubfolders"), Owner)
{
}

QPointer<TCOMgmtFrm> COMgmtFrm;
TCOMgmtFrm::TCOMgmtFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("COMgmtFrm"), QStringLiteral("Check-Out Management"), Owner)
{
}

QPointer<TSelectMDTFrm> SelectMDTFrm;
TSelectMDTFrm::TSelectMDTFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("SelectMDTFrm"), QStringLiteral("Select MDT Record"), Owner)
{
}

QPointer<TRavelbookCatFrm> RavelbookCatFrm;
TRavelbookCatFrm::TRavelbookCatFrm(QWidget* Owner)
    : TPendingForm(QStringLiteral("RavelbookCatFrm"), QStringLiteral("Ravelbooks by Category"), Owner)
{
}


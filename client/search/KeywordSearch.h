#pragma once

#include <QObject>

class QLineEdit;
class QToolButton;
class QWidget;
class TMainContext;
class TSVLUS;
class TSearchQuery;

// The keyword box of the toolbar: a word and, optionally, a master-document-type record, sent as
// one query when the user presses Enter or the button. The same routine runs the searches that
// the CampusVue and Talisma hand-offs bring, and their refresh.
class TKeywordSearch : public QObject {
public:
    // The lookup and the button go into Panel beside and below the edit.
    TKeywordSearch(TMainContext& Context, TSearchQuery& Query, QWidget* Panel, QLineEdit* KeyWordSearchTxt);

    QLineEdit* KeyWordSearchTxt;
    TSVLUS* KeywordSearchMDTLUS = nullptr;
    QToolButton* KeywordSearchBtn = nullptr;

    // Sender nullptr: started by code (the login, a hand-off message, the refresh); while a
    // hand-off is pending that is a hand-off search.
    void KeywordSearchTxtKeyDown(QObject* Sender, int Key);
    void KeywordSearchBtnClick();
    // With the compact toolbar the panel shows its lookup only while it has the focus.
    void KeyWordSearchPanelEnter();
    void KeyWordSearchPanelExit();

protected:
    bool eventFilter(QObject* Watched, QEvent* Event) override;

private:
    void SetPanelHeight(int Height);

    TMainContext& Context;
    TSearchQuery& Query;
    QWidget* Panel;
};

#pragma once

#include "GSCheckIns.h"
#include "SVGSs.h"

#include <functional>

class QWidget;
class TCheckInContext;
class TCheckInOpenings;
class TSVUCI;

// The check-in roads of the main window: the check-in form on top, or the form-less check-in
// `UCI` after the document type picker.
class TGSMainRoads : public TGSCheckInRoads {
public:
    // Openings: the other roads into the check-in form; a watched file's form and theirs open one
    // at a time.
    TGSMainRoads(TCheckInContext& Context, TSVUCI& UCI, std::function<void(const QString&)> Notify,
                 TCheckInOpenings* Openings = nullptr);

    void CheckInWithForm(const TGSCheckInJob& Job) override;
    int PickDocumentType() override;
    bool CheckInWithoutForm(const TGSCheckInJob& Job, QString& Error) override;
    void Notify(const QString& Text) override;
    bool Busy() const override;

private:
    TCheckInContext& context_;
    TSVUCI& uci_;
    std::function<void(const QString&)> notify_;
    TCheckInOpenings* openings_;
};

// The main window's Glimsave: the instance list `GSs` and the handlers of its reports.
class TGlimsave {
public:
    // Notify: a message in the notification area.
    TGlimsave(TCheckInContext& Context, TSVUCI& UCI, std::function<void(const QString&)> Notify,
              TCheckInOpenings* Openings = nullptr);
    ~TGlimsave();

    // After a successful login: the server's folder for the "Default" instance, then the
    // instances and their watchers.
    void Initialize();
    void ShowInstances();
    void StopWatchers();

    TSVGSs& GSs() { return gss_; }
    TGSCheckIns& CheckIns() { return checkIns_; }

private:
    void TakeServerFolder();

    TCheckInContext& context_;
    TGSMainRoads roads_;
    TGSCheckIns checkIns_;
    TSVGSs gss_;
};

// The value the login reply's Glimsave folder is kept in until the user agrees to watch it.
QString GSServerFolderValue();

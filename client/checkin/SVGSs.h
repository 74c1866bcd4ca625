#pragma once

#include "SVGS.h"

#include <QList>
#include <QObject>
#include <QString>

#include <functional>

class TSVTP;
class TSVGSsUIFrm;
class QWidget;

// The refusal text of a folder Glimsave may not watch; "" when it may. No folder, the file system
// root and the system's own folders are refused.
QString GSFolderRefusal(const QString& Folder);

// The user's watched folders: one `TSVGS` per stored instance, the active ones watching, kept
// under "Software\Tolvaine\<title>\Client\Glimsave".
class TSVGSs : public QObject {
    Q_OBJECT
public:
    explicit TSVGSs(QWidget* Owner = nullptr);
    ~TSVGSs() override;

    // "Software\Tolvaine\<title>\Client\Glimsave"; the main window sets it after login.
    QString RegKeyPath;
    TSVTP* TP = nullptr;
    TOnGSEvent OnGSCreate;
    TOnGSEvent OnGSModify;
    std::function<void(const QString& Text)> OnProblem;

    // Loads the instances once per program run (the first run writes the two default ones) and
    // starts the active ones' watchers; the copy folder is created.
    void Initialize();
    // The list window, modally (its modal result) or not (0).
    int Show(bool Modal);
    // Stops and joins every watcher.
    void Terminate();

    QString InstancesKey() const { return RegKeyPath + QStringLiteral("\\Instances"); }
    const QList<int>& InstanceIDs() const { return ids_; }
    bool Loaded() const { return loaded_; }
    TSVGS* Instance(int ID) const;

    // A new instance numbered "LastID" + 1 (never reused), edited by the user; nullptr on Cancel.
    TSVGS* CreateInstance(const std::function<bool(TSVGS&)>& Edit);
    // Stops the instance and takes it off the list; its stored values stay.
    void DeleteInstance(int ID);
    // Stores "Active" and starts (again) or stops the watcher.
    void SetInstanceActive(int ID, bool Active);
    bool InstanceActive(int ID) const;

private:
    void LoadInstances();
    void WriteFirstRun();
    void WriteIDs();
    TSVGS* AddInstance(int ID);

    QWidget* owner_;
    QList<int> ids_;
    QList<TSVGS*> instances_;
    bool loaded_ = false;
    TSVGSsUIFrm* form_ = nullptr;
};

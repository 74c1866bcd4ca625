#pragma once

#include <QObject>
#include <QStringList>

class TSVPeople2EMSVLPUIFrm;
class TSVPeople2UIFrm;

// Login profiles for the chosen persons: saved one download after the other into the user's
// profiles folder, which opens at the end, or e-mailed to them by the server.
class TSVPeople2Profiles : public QObject {
    Q_OBJECT

public:
    explicit TSVPeople2Profiles(TSVPeople2UIFrm& Form);

    TSVPeople2EMSVLPUIFrm* EMSVLPUIFrm;
    // The persons whose profiles are still to be downloaded.
    QStringList PendingDownloads;

    // A folder of the user's own, readable by nobody else: the files may let their holder log in.
    static QString ProfilesFolder();

    void SaveLoginProfileClick();
    void EMailLoginProfileClick();

private:
    bool ChooseOptions();
    void DownloadReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void SentReplied(const QString& ResponseText, const QStringList& ResponseHeaders, int ID);
    void ReportUnnamedDownload(const QStringList& ResponseHeaders);
    void Download(const QStringList& PostParams);

    TSVPeople2UIFrm& form_;
    QString downloadActiveMsg_;
};

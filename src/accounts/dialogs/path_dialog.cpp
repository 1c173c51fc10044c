/*
 * Lets the user choose the folder of the company data by typing, browsing, picking from a list or
 * pressing a button. These ways meet in the path box, whose textChanged signal looks up the
 * company's name and version through showCompanyOf. The Quick Access List widget is the working
 * copy of the stored list: a change is made in its rows first and then saved from them at once, so
 * it lasts even when the dialog is cancelled. confirm reads the path box, looks at the folder once
 * more and only then keeps the path and closes the dialog.
 */
#include "accounts/dialogs/path_dialog.h"

#include "accounts/company_store.h"
#include "accounts/demo_company.h"
#include "accounts/sdo_link.h"
#include "addonlib/company_paths.h"
#include "addonlib/settings.h"
#include "ui_common/file_dialog.h"
#include "ui_common/message_box.h"

#include <SQLiteCpp/Database.h>

#include <QCoreApplication>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QFileInfo>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QJsonArray>
#include <QJsonDocument>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

namespace accounts {

namespace {

// Used for the window and for its messages. A free function has no tr() of its own, so the
// translation context is spelled out.
QString dialogTitle()
{
    return QCoreApplication::translate("accounts::PathDialog", "Sage Line 50 Data Path");
}

// Reading and saving the list both take the key from here; with two different keys a saved list
// would not come back.
QString quickAccessSetting()
{
    return QStringLiteral("QuickAccessList");
}

// For texts on screen only. On Windows C:/Data becomes C:\Data, which would no longer equal the
// stored path when the list is checked for duplicates.
QString shown(const QString& path)
{
    return QDir::toNativeSeparators(path);
}

// Three outcomes matter to the callers: holdsData false means there is nothing to open; true with
// an empty problem means the data opened, or lies on a server; true with a problem means the data
// is there but could not be read.
struct CompanyInfo
{
    bool holdsData = false;
    QString name;
    QString version;
    // Why the company data cannot be used, when it is there but will not open.
    QString problem;
};

// Reads the company's name and data version without changing anything, so a look at a folder never locks or alters
// another user's data.
CompanyInfo companyInfo(const QString& path)
{
    CompanyInfo info;
    // A server's company is looked at when it is opened, with the sign-in it needs.
    if (IsRemoteDataPath(path)) {
        // Version and problem stay empty, so confirm accepts a server's path without opening the
        // company here.
        info.holdsData = true;
        info.name = CompanyNameAt(path);
        return info;
    }
    // Asking Exists first makes a folder without data a plain "no" instead of an error text in
    // problem.
    if (path.isEmpty() || !CompanyStore::Exists(path))
        return info;
    info.holdsData = true;
    // The fields are filled one after the other, so when the version cannot be read the name
    // already found is still returned beside the problem.
    try {
        CompanyStore store(path, CompanyStore::Mode::ReadOnly);
        info.name = store.companyValue(QStringLiteral("NAME"));
        // user_version is a number SQLite keeps in the database file for the application's own
        // use; here it is shown as the data version.
        info.version = QString::number(store.db().execAndGet("PRAGMA user_version").getInt());
    } catch (const AccountsError& error) {
        info.problem = error.text();
    } catch (const std::exception& error) {
        info.problem = QString::fromLocal8Bit(error.what());
    }
    return info;
}

// Company data folders under the folder (the folder itself included). Links are not followed, so a link back up the
// tree cannot make the search run for ever.
QStringList companyFoldersUnder(const QString& root)
{
    QStringList found;
    if (!QFileInfo(root).isDir())
        return found;
    // The iterator below returns only what lies under the root, so the root itself has to be
    // checked separately.
    if (CompanyStore::Exists(root))
        found << QDir::cleanPath(root);
    // Hidden folders are searched too, and the search goes on inside a company's folder, so one
    // company nested in another is also found.
    QDirIterator it(root, QDir::Dirs | QDir::NoDotAndDotDot | QDir::NoSymLinks | QDir::Hidden,
                    QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString folder = it.next();
        if (CompanyStore::Exists(folder))
            found << QDir::cleanPath(folder);
    }
    // The iterator promises no order; sorting gives Get All the same order on each run.
    found.sort();
    return found;
}

// The path as the program keeps it: without surrounding blanks, and a relative one made absolute so the same
// folder is not taken for another company when the program is started from elsewhere.
QString normalisedPath(const QString& text)
{
    // Started from /home/ann, " data/x " becomes /home/ann/data/x, while an absolute or server
    // path is only trimmed. An empty text must stay empty, because QDir would take it for the
    // current folder and the checks for a missing path would not notice.
    const QString path = text.trimmed();
    if (path.isEmpty() || QDir::isAbsolutePath(path) || IsRemoteDataPath(path))
        return path;
    return QDir::cleanPath(QDir(path).absolutePath());
}

} // namespace

PathDialog::PathDialog(const QString& dataPath, QWidget* parent)
    : QDialog(parent)
{
    setObjectName(QStringLiteral("frmPath"));
    setWindowTitle(dialogTitle());
    setModal(true);

    // Messages and the folder choice go through function members, which tell and browse test
    // before calling; with an empty one they do nothing.
    m_messenger = [this](const QString& title, const QString& text) {
        ui_common::MessageBox::show(this, title, text, addonlib::MessageIcon::Exclamation);
    };
    m_folderChooser = [](QWidget* owner, const QString& start) {
        return ui_common::FileDialog::existingFolder(owner, tr("Choose the Company Data Folder"), start);
    };

    auto* layout = new QVBoxLayout(this);
    m_lblNote = new QLabel(this);
    m_lblNote->setObjectName(QStringLiteral("lblNote"));
    m_lblNote->setWordWrap(true);
    m_lblNote->setVisible(false);
    layout->addWidget(m_lblNote);
    // The order of these calls is the order on screen. They also create the path box and the list
    // that the lines below fill, so they must come first.
    addPathRows(*layout);
    addCommandButtons(*layout);
    addQuickAccessList(*layout);
    addOkCancel(*layout);

    setQuickAccessList(StoredQuickAccessList());
    // The caller's path wins; the last path used steps in only when that one is blank.
    QString start = dataPath;
    if (start.trimmed().isEmpty())
        start = addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString());
    m_txtPath->setText(start);
    // setText signals only a real change, so an empty start would not reach showCompanyOf by
    // itself.
    showCompanyOf(start);
    m_txtPath->setFocus();
}

// Buttons in a QDialog are auto-default unless told otherwise, and Enter would then press
// whichever has the focus. Switched off here, so that Enter stays with OK.
QPushButton* PathDialog::commandButton(const QString& name, const QString& text, const QString& tip)
{
    auto* b = new QPushButton(text, this);
    b->setObjectName(name);
    b->setAutoDefault(false);
    b->setToolTip(tip);
    return b;
}

void PathDialog::addPathRows(QVBoxLayout& layout)
{
    auto* grid = new QGridLayout;
    layout.addLayout(grid);

    auto* lblPath = new QLabel(tr("Sage Path"), this);
    lblPath->setObjectName(QStringLiteral("lblPath"));
    m_txtPath = new QLineEdit(this);
    m_txtPath->setObjectName(QStringLiteral("txtPath"));
    m_txtPath->setMinimumWidth(420);
    m_txtPath->setToolTip(tr("The folder that holds the company data."));
    lblPath->setBuddy(m_txtPath);
    QPushButton* cmdBrowse = commandButton(QStringLiteral("cmdBrowse"), tr("Browse"), tr("Choose the folder."));
    grid->addWidget(lblPath, 0, 0);
    // The box spans columns 1 to 3, the same ones that hold the company name, the version label
    // and the version in the row below, which leaves column 4 to Browse.
    grid->addWidget(m_txtPath, 0, 1, 1, 3);
    grid->addWidget(cmdBrowse, 0, 4);

    auto* lblCompany = new QLabel(tr("Company Name"), this);
    m_txtCompany = new QLineEdit(this);
    m_txtCompany->setObjectName(QStringLiteral("txtCompany"));
    m_txtCompany->setReadOnly(true);
    // Without focus the field is passed over by Tab, as is the version field; both only show what
    // showCompanyOf finds.
    m_txtCompany->setFocusPolicy(Qt::NoFocus);
    auto* lblVer = new QLabel(tr("Version"), this);
    m_txtVer = new QLineEdit(this);
    m_txtVer->setObjectName(QStringLiteral("txtVer"));
    m_txtVer->setReadOnly(true);
    m_txtVer->setFocusPolicy(Qt::NoFocus);
    m_txtVer->setMaximumWidth(80);
    grid->addWidget(lblCompany, 1, 0);
    grid->addWidget(m_txtCompany, 1, 1);
    grid->addWidget(lblVer, 1, 2);
    grid->addWidget(m_txtVer, 1, 3);

    // Runs at each change of the text, typed or set by code, so the other methods need only set
    // the path and the name and version follow.
    connect(m_txtPath, &QLineEdit::textChanged, this, &PathDialog::showCompanyOf);
    connect(cmdBrowse, &QPushButton::clicked, this, &PathDialog::browse);
}

// Get All and Add change the Quick Access List. The other three only fill the path box, Practice
// and Demo after making their company when it is missing; nothing is chosen until confirm runs.
void PathDialog::addCommandButtons(QVBoxLayout& layout)
{
    auto* commands = new QHBoxLayout;
    QPushButton* cmdGetAll = commandButton(QStringLiteral("cmdGetAll"), tr("Get All"),
                                           tr("Find every company in the standard data folder."));
    QPushButton* cmdAdd =
        commandButton(QStringLiteral("cmdAdd"), tr("Add"), tr("Add this folder to the Quick Access List."));
    QPushButton* cmdPractice = commandButton(QStringLiteral("cmdPractice"), tr("Practice"),
                                             tr("The practice company (an empty company to try things in)."));
    QPushButton* cmdDemo =
        commandButton(QStringLiteral("cmdDemo"), tr("Demo"), tr("The demo company, with a sample stock list."));
    QPushButton* cmdLast = commandButton(QStringLiteral("cmdLast"), tr("Last"), tr("The last folder used."));
    for (QPushButton* b : {cmdGetAll, cmdAdd, cmdPractice, cmdDemo, cmdLast})
        commands->addWidget(b);
    commands->addStretch();
    layout.addLayout(commands);

    connect(cmdGetAll, &QPushButton::clicked, this, &PathDialog::getAll);
    connect(cmdAdd, &QPushButton::clicked, this, &PathDialog::addCurrent);
    connect(cmdPractice, &QPushButton::clicked, this, &PathDialog::usePractice);
    connect(cmdDemo, &QPushButton::clicked, this, &PathDialog::useDemo);
    connect(cmdLast, &QPushButton::clicked, this, &PathDialog::useLast);
}

void PathDialog::addQuickAccessList(QVBoxLayout& layout)
{
    auto* fraQuick = new QGroupBox(tr("Quick Access List"), this);
    fraQuick->setObjectName(QStringLiteral("fraQuick"));
    auto* quickLayout = new QVBoxLayout(fraQuick);
    m_lviQuick = new QTreeWidget(fraQuick);
    m_lviQuick->setObjectName(QStringLiteral("lviQuick"));
    m_lviQuick->setRootIsDecorated(false);
    m_lviQuick->setUniformRowHeights(true);
    m_lviQuick->setSelectionMode(QAbstractItemView::SingleSelection);
    m_lviQuick->setHeaderLabels({tr("Company Name"), tr("Version"), tr("Data Path")});
    m_lviQuick->header()->setStretchLastSection(true);
    m_lviQuick->setColumnWidth(0, 200);
    m_lviQuick->setColumnWidth(1, 60);
    m_lviQuick->setToolTip(tr("Choose a company; Delete removes it from the list."));
    quickLayout->addWidget(m_lviQuick);
    // The stretch of 1 gives the list the spare height when the dialog is enlarged.
    layout.addWidget(fraQuick, 1);

    // The item is null when no row is current any more, as after the list is cleared; the path box
    // then keeps its text.
    connect(m_lviQuick, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
        if (item)
            m_txtPath->setText(item->data(2, Qt::UserRole).toString());
    });
    // confirm reads the path box and not the row; the box was filled when the row became current.
    connect(m_lviQuick, &QTreeWidget::itemDoubleClicked, this, &PathDialog::confirm);
    // Lets eventFilter see the list's key presses before the list does, without a tree class of
    // its own.
    m_lviQuick->installEventFilter(this);
}

void PathDialog::addOkCancel(QVBoxLayout& layout)
{
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    m_cmdOk = new QPushButton(tr("OK"), this);
    m_cmdOk->setObjectName(QStringLiteral("cmdOk"));
    // Enter in the path box therefore confirms the path.
    m_cmdOk->setDefault(true);
    auto* cmdCancel = new QPushButton(tr("Cancel"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdCancel->setAutoDefault(false);
    buttons->addWidget(m_cmdOk);
    buttons->addWidget(cmdCancel);
    layout.addLayout(buttons);

    connect(m_cmdOk, &QPushButton::clicked, this, &PathDialog::confirm);
    connect(cmdCancel, &QPushButton::clicked, this, &QDialog::reject);
}

// A setting that is missing or is not a JSON array gives an empty list. Entries that are not texts
// turn into empty strings and are dropped, and of equal paths the first stays: ["/a", "", 7, "/a",
// "/b"] gives /a and /b.
QStringList PathDialog::StoredQuickAccessList()
{
    // Kept as a JSON array of texts, so a folder name may hold any character, the list separator included.
    const QString stored = addonlib::ReadSetting(quickAccessSetting(), QString());
    QStringList paths;
    const QJsonDocument doc = QJsonDocument::fromJson(stored.toUtf8());
    if (!doc.isArray())
        return paths;
    for (const QJsonValue& value : doc.array()) {
        const QString path = value.toString();
        if (!path.isEmpty() && !paths.contains(path))
            paths << path;
    }
    return paths;
}

// An empty text hides the label, so it takes no room at the top of the dialog.
void PathDialog::setNote(const QString& text)
{
    m_lblNote->setText(text);
    m_lblNote->setVisible(!text.isEmpty());
}

// Runs while the user is still typing, so a problem goes into the tool tip rather than a message
// box. Without a problem the empty text clears the tip left by the folder before.
void PathDialog::showCompanyOf(const QString& path)
{
    const CompanyInfo info = companyInfo(normalisedPath(path));
    m_txtCompany->setText(info.name);
    m_txtVer->setText(info.version);
    m_txtCompany->setToolTip(info.problem);
}

// Rebuilds all rows and looks into each folder afresh, so names, versions and tips are up to date,
// but the current row is lost. It does not save; callers do that afterwards.
void PathDialog::setQuickAccessList(const QStringList& paths)
{
    m_lviQuick->clear();
    for (const QString& path : paths) {
        const CompanyInfo info = companyInfo(path);
        // Naming the tree as parent appends the row and makes the tree its owner.
        auto* item = new QTreeWidgetItem(m_lviQuick, {info.name, info.version, shown(path)});
        // The path as stored, whatever the separators shown.
        item->setData(2, Qt::UserRole, path);
        // An entry whose data is gone stays in the list with this tip until the user deletes it.
        if (!info.holdsData)
            item->setToolTip(0, tr("There is no company data in this folder now."));
        else if (!info.problem.isEmpty())
            item->setToolTip(0, info.problem);
    }
}

// Reads the stored path and not the text shown, so native separators do not find their way into
// the settings.
QStringList PathDialog::quickAccessPaths() const
{
    QStringList paths;
    for (int i = 0; i < m_lviQuick->topLevelItemCount(); ++i)
        paths << m_lviQuick->topLevelItem(i)->data(2, Qt::UserRole).toString();
    return paths;
}

// Writes the rows as they stand, in their order, so the widget has to be brought up to date before
// this is called.
void PathDialog::saveQuickAccessList() const
{
    QJsonArray array;
    for (const QString& path : quickAccessPaths())
        array.append(path);
    addonlib::WriteSetting(quickAccessSetting(),
                           QString::fromUtf8(QJsonDocument(array).toJson(QJsonDocument::Compact)));
}

// Returning true ends the handling of the Delete key here; other events go on to the list as
// usual.
bool PathDialog::eventFilter(QObject* watched, QEvent* event)
{
    if (watched == m_lviQuick && event->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent*>(event)->key() == Qt::Key_Delete) {
        removeSelectedEntry();
        return true;
    }
    return QDialog::eventFilter(watched, event);
}

void PathDialog::removeSelectedEntry()
{
    QTreeWidgetItem* item = m_lviQuick->currentItem();
    if (!item)
        return;
    // Destroying an item also takes its row out of the tree, so the save that follows no longer
    // finds it. Saving first would keep the entry.
    delete item;
    saveQuickAccessList();
}

void PathDialog::tell(const QString& text) const
{
    if (m_messenger)
        m_messenger(dialogTitle(), text);
}

// Merges the companies found into the list: present entries keep their places and new ones go to
// the end. With /d/B listed and /d/A and /d/B found, the result is /d/B, /d/A.
void PathDialog::getAll()
{
    const QString standard = addonlib::StandardDataFolder();
    const QStringList found = companyFoldersUnder(standard);
    if (found.isEmpty()) {
        tell(tr("No company data was found in \"%1\", so nothing was added to the Quick Access List. "
                "Press Browse to choose company data kept elsewhere.")
                 .arg(shown(standard)));
        return;
    }
    QStringList paths = quickAccessPaths();
    for (const QString& folder : found) {
        if (!paths.contains(folder))
            paths << folder;
    }
    // The rows are replaced before saving because saveQuickAccessList reads them back from the
    // widget.
    setQuickAccessList(paths);
    saveQuickAccessList();
}

void PathDialog::addCurrent()
{
    // Normalised before the comparison, so a folder typed with blanks around it, or as a relative
    // path, is not listed a second time.
    const QString path = normalisedPath(m_txtPath->text());
    if (!HoldsCompanyData(path)) {
        tell(path.isEmpty() ? tr("Enter the folder of the company data first.")
                            : tr("There is no company data in \"%1\", so it was not added to the "
                                 "Quick Access List.")
                                  .arg(shown(path)));
        return;
    }
    QStringList paths = quickAccessPaths();
    if (!paths.contains(path)) {
        paths << path;
        setQuickAccessList(paths);
        saveQuickAccessList();
    }
}

// True means the folder holds company data, whether found or just made. Data already there is left
// as it is, so earlier work in the demo or practice company is kept. On a failure the user has
// been told and the callers leave the path box alone.
bool PathDialog::ensureCompany(const QString& folder, const QString& name, bool demo)
{
    if (CompanyStore::Exists(folder))
        return true;
    // Made whole or not at all, so the Demo or Practice button makes it anew after a failure.
    try {
        // The demo company gets the sample catalogue; the practice company starts without stock
        // records.
        if (demo)
            CreateDemoCompany(folder, name);
        else
            CompanyStore::Create(folder, name);
        return true;
    } catch (const AccountsError& error) {
        tell(error.text());
    } catch (const std::exception& error) {
        tell(
            tr("The company could not be made in \"%1\": %2").arg(shown(folder), QString::fromLocal8Bit(error.what())));
    }
    return false;
}

void PathDialog::usePractice()
{
    const QString folder = addonlib::PracticeCompanyPath();
    if (ensureCompany(folder, QStringLiteral("Practice Company"), false))
        m_txtPath->setText(folder);
}

void PathDialog::useDemo()
{
    const QString folder = addonlib::DemoCompanyPath();
    if (ensureCompany(folder, QString::fromUtf8(kDemoCompanyName), true))
        m_txtPath->setText(folder);
}

void PathDialog::useLast()
{
    // Only confirm writes this setting, so it names the last path accepted with OK. The folder is
    // not checked here; confirm does that if the user goes on with it.
    const QString last = addonlib::ReadSetting(addonlib::LastDataPathSetting(), QString());
    if (last.isEmpty()) {
        tell(tr("No data path has been used yet."));
        return;
    }
    m_txtPath->setText(last);
}

void PathDialog::browse()
{
    if (!m_folderChooser)
        return;
    const QString start = normalisedPath(m_txtPath->text());
    // The chooser opens at the path in the box, or at the standard data folder when the box is
    // blank. An empty answer means nothing was chosen and leaves the box unchanged.
    const QString folder = m_folderChooser(this, start.isEmpty() ? addonlib::StandardDataFolder() : start);
    if (!folder.isEmpty())
        m_txtPath->setText(folder);
}

// Each refusal tells the user why and returns without accept, so the dialog stays open for another
// try.
void PathDialog::confirm()
{
    const QString path = normalisedPath(m_txtPath->text());
    if (path.isEmpty()) {
        tell(tr("Enter the folder of the company data, or choose one from the Quick Access List."));
        return;
    }
    // Looked up again instead of relying on the fields shown, since the folder may have changed
    // after the path was entered.
    const CompanyInfo info = companyInfo(path);
    if (!info.holdsData) {
        tell(tr("There is no company data in \"%1\". Choose a folder that holds company data, or press "
                "Demo or Practice to use a company made for trying the program.")
                 .arg(shown(path)));
        return;
    }
    if (!info.problem.isEmpty()) {
        tell(info.problem);
        return;
    }
    // Reached only after the checks have passed, so a refused or cancelled dialog leaves the last
    // data path in the settings as it was. The path is kept before accept ends the dialog.
    m_chosenPath = path;
    addonlib::WriteSetting(addonlib::LastDataPathSetting(), path);
    accept();
}

} // namespace accounts

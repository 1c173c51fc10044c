<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
  <context>
    <name>accounts::LoginDialog</name>
    <message>
      <source>Login</source>
      <translation>Anmeldung</translation>
    </message>
    <message>
      <source>User Name</source>
      <translation>Benutzername</translation>
    </message>
    <message>
      <source>Password</source>
      <translation>Passwort</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Abbrechen</translation>
    </message>
  </context>
  <context>
    <name>accounts::PathDialog</name>
    <message>
      <source>Sage Line 50 Data Path</source>
      <translation>Sage Line 50 Datenpfad</translation>
    </message>
    <message>
      <source>Choose the Company Data Folder</source>
      <translation>Ordner der Firmendaten wählen</translation>
    </message>
    <message>
      <source>Sage Path</source>
      <translation>Sage-Pfad</translation>
    </message>
    <message>
      <source>The folder that holds the company data.</source>
      <translation>Der Ordner, in dem die Firmendaten liegen.</translation>
    </message>
    <message>
      <source>Browse</source>
      <translation>Durchsuchen</translation>
    </message>
    <message>
      <source>Choose the folder.</source>
      <translation>Den Ordner wählen.</translation>
    </message>
    <message>
      <source>Company Name</source>
      <translation>Firmenname</translation>
    </message>
    <message>
      <source>Version</source>
      <translation>Version</translation>
    </message>
    <message>
      <source>Get All</source>
      <translation>Alle suchen</translation>
    </message>
    <message>
      <source>Find every company in the standard data folder.</source>
      <translation>Alle Firmen im Standard-Datenordner suchen.</translation>
    </message>
    <message>
      <source>Add</source>
      <translation>Hinzufügen</translation>
    </message>
    <message>
      <source>Add this folder to the Quick Access List.</source>
      <translation>Diesen Ordner zur Schnellzugriffsliste hinzufügen.</translation>
    </message>
    <message>
      <source>Practice</source>
      <translation>Übung</translation>
    </message>
    <message>
      <source>The practice company (an empty company to try things in).</source>
      <translation>Die Übungsfirma (eine leere Firma zum Ausprobieren).</translation>
    </message>
    <message>
      <source>Demo</source>
      <translation>Demo</translation>
    </message>
    <message>
      <source>The demo company, with a sample stock list.</source>
      <translation>Die Demofirma, mit einer Beispiel-Lagerliste.</translation>
    </message>
    <message>
      <source>Last</source>
      <translation>Zuletzt</translation>
    </message>
    <message>
      <source>The last folder used.</source>
      <translation>Der zuletzt verwendete Ordner.</translation>
    </message>
    <message>
      <source>Quick Access List</source>
      <translation>Schnellzugriffsliste</translation>
    </message>
    <message>
      <source>Data Path</source>
      <translation>Datenpfad</translation>
    </message>
    <message>
      <source>Choose a company; Delete removes it from the list.</source>
      <translation>Eine Firma wählen; Entf entfernt sie aus der Liste.</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Abbrechen</translation>
    </message>
    <message>
      <source>There is no company data in this folder now.</source>
      <translation>In diesem Ordner liegen zurzeit keine Firmendaten.</translation>
    </message>
    <message>
      <source>No company data was found in "%1", so nothing was added to the Quick Access List. Press Browse to choose company data kept elsewhere.</source>
      <translation>In „%1“ wurden keine Firmendaten gefunden, daher wurde nichts zur Schnellzugriffsliste hinzugefügt. Klicken Sie auf Durchsuchen, um Firmendaten an einem anderen Ort zu wählen.</translation>
    </message>
    <message>
      <source>Enter the folder of the company data first.</source>
      <translation>Geben Sie zuerst den Ordner der Firmendaten ein.</translation>
    </message>
    <message>
      <source>There is no company data in "%1", so it was not added to the Quick Access List.</source>
      <translation>In „%1“ liegen keine Firmendaten, daher wurde der Ordner nicht zur Schnellzugriffsliste hinzugefügt.</translation>
    </message>
    <message>
      <source>The company could not be made in "%1": %2</source>
      <translation>Die Firma konnte in „%1“ nicht angelegt werden: %2</translation>
    </message>
    <message>
      <source>No data path has been used yet.</source>
      <translation>Es wurde noch kein Datenpfad verwendet.</translation>
    </message>
    <message>
      <source>Enter the folder of the company data, or choose one from the Quick Access List.</source>
      <translation>Geben Sie den Ordner der Firmendaten ein oder wählen Sie einen aus der Schnellzugriffsliste.</translation>
    </message>
    <message>
      <source>There is no company data in "%1". Choose a folder that holds company data, or press Demo or Practice to use a company made for trying the program.</source>
      <translation>In „%1“ liegen keine Firmendaten. Wählen Sie einen Ordner mit Firmendaten oder klicken Sie auf Demo oder Übung, um eine Firma zum Ausprobieren des Programms zu verwenden.</translation>
    </message>
  </context>
  <context>
    <name>app::AboutWindow</name>
    <message>
      <source>About %1</source>
      <translation>Über %1</translation>
    </message>
    <message>
      <source>%1 - an add-on for Sage 50 Accounts</source>
      <translation>%1 – eine Erweiterung für Sage 50 Accounts</translation>
    </message>
    <message>
      <source>Version %1</source>
      <translation>Version %1</translation>
    </message>
    <message>
      <source>Check for Update</source>
      <translation>Nach Updates suchen</translation>
    </message>
    <message>
      <source>EULA</source>
      <translation>Lizenzvertrag</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Version %1 is available.</source>
      <translation>Version %1 ist verfügbar.</translation>
    </message>
  </context>
  <context>
    <name>app::CompanySwitcher</name>
    <message>
      <source>The company data at "%1" needs a sign-in, so its products were not read. Choose User Name in the menu to sign in, then Refresh.</source>
      <translation>Die Firmendaten in „%1“ erfordern eine Anmeldung, daher wurden ihre Artikel nicht gelesen. Wählen Sie im Menü Benutzername, um sich anzumelden, und dann Aktualisieren.</translation>
    </message>
  </context>
  <context>
    <name>app::HelpWindow</name>
    <message>
      <source>User Guide</source>
      <translation>Benutzerhandbuch</translation>
    </message>
    <message>
      <source>Licence</source>
      <translation>Lizenz</translation>
    </message>
    <message>
      <source>Print</source>
      <translation>Drucken</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>Schließen</translation>
    </message>
    <message>
      <source>%1 - Licence Agreement</source>
      <translation>%1 – Lizenzvertrag</translation>
    </message>
    <message>
      <source>%1 - Help</source>
      <translation>%1 – Hilfe</translation>
    </message>
  </context>
  <context>
    <name>app::MainWindow</name>
    <message>
      <source>Split</source>
      <translation>Aufteilen</translation>
    </message>
    <message>
      <source>Result</source>
      <translation>Ergebnis</translation>
    </message>
    <message>
      <source>Qty</source>
      <translation>Menge</translation>
    </message>
    <message>
      <source>Exit</source>
      <translation>Beenden</translation>
    </message>
    <message>
      <source>Checking RSS feed for update</source>
      <translation>RSS-Feed wird auf Updates geprüft</translation>
    </message>
    <message>
      <source>Menu</source>
      <translation>Menü</translation>
    </message>
    <message>
      <source>Help</source>
      <translation>Hilfe</translation>
    </message>
    <message>
      <source>From Product</source>
      <translation>Von Artikel</translation>
    </message>
    <message>
      <source>To Product</source>
      <translation>Zu Artikel</translation>
    </message>
    <message>
      <source>&amp;Refresh</source>
      <translation>&amp;Aktualisieren</translation>
    </message>
    <message>
      <source>Auto &amp;Split</source>
      <translation>Automatisch &amp;aufteilen</translation>
    </message>
    <message>
      <source>&amp;Options</source>
      <translation>&amp;Optionen</translation>
    </message>
    <message>
      <source>&amp;Data Path</source>
      <translation>&amp;Datenpfad</translation>
    </message>
    <message>
      <source>&amp;User Name</source>
      <translation>&amp;Benutzername</translation>
    </message>
    <message>
      <source>&amp;About</source>
      <translation>Ü&amp;ber</translation>
    </message>
    <message>
      <source>&amp;Help</source>
      <translation>&amp;Hilfe</translation>
    </message>
    <message>
      <source>Split H&amp;istory</source>
      <translation>Aufteilungs&amp;verlauf</translation>
    </message>
    <message>
      <source>Auto Split Pre&amp;view</source>
      <translation>&amp;Vorschau der automatischen Aufteilung</translation>
    </message>
    <message>
      <source>Sage User Name when logged in</source>
      <translation>Sage-Benutzername nach der Anmeldung</translation>
    </message>
    <message>
      <source>A program update to %1 is available - Click the Bulb for details</source>
      <translation>Ein Programm-Update auf %1 ist verfügbar – Klicken Sie auf die Glühbirne für Einzelheiten</translation>
    </message>
    <message>
      <source>An unexpected fault stopped the command.</source>
      <translation>Ein unerwarteter Fehler hat den Befehl abgebrochen.</translation>
    </message>
    <message>
      <source>Stock Split Error</source>
      <translation>Stock Split – Fehler</translation>
    </message>
    <message>
      <source>%1 v%2 - %3</source>
      <translation>%1 v%2 – %3</translation>
    </message>
    <message>
      <source>Initialising RSS Version Check</source>
      <translation>RSS-Versionsprüfung wird vorbereitet</translation>
    </message>
    <message>
      <source>Sign in first: choose User Name in the menu, then Refresh.</source>
      <translation>Melden Sie sich zuerst an: Wählen Sie im Menü Benutzername und dann Aktualisieren.</translation>
    </message>
    <message>
      <source>The product list could not be read, so there is nothing to split. Use Refresh in the menu once the company data can be opened.</source>
      <translation>Die Artikelliste konnte nicht gelesen werden, daher gibt es nichts aufzuteilen. Wählen Sie im Menü Aktualisieren, sobald sich die Firmendaten öffnen lassen.</translation>
    </message>
    <message>
      <source>Auto Split stopped when the window was closed: %1</source>
      <translation>Die automatische Aufteilung wurde beim Schließen des Fensters angehalten: %1</translation>
    </message>
  </context>
  <context>
    <name>app::StartUp</name>
    <message>
      <source>Choose the company data to work on. To try the program first, press Demo, then OK.</source>
      <translation>Wählen Sie die Firmendaten, mit denen Sie arbeiten möchten. Um das Programm zuerst auszuprobieren, klicken Sie auf Demo und dann auf OK.</translation>
    </message>
    <message>
      <source>There is no company data in "%1" now. Choose the company data to work on.</source>
      <translation>In „%1“ liegen zurzeit keine Firmendaten. Wählen Sie die Firmendaten, mit denen Sie arbeiten möchten.</translation>
    </message>
  </context>
  <context>
    <name>app::UpdateWindow</name>
    <message>
      <source>it is not an RSS 2.0 feed</source>
      <translation>es ist kein RSS-2.0-Feed</translation>
    </message>
    <message>
      <source>Check for Update</source>
      <translation>Nach Updates suchen</translation>
    </message>
    <message>
      <source>Checking for a newer version...</source>
      <translation>Es wird nach einer neueren Version gesucht...</translation>
    </message>
    <message>
      <source>Download</source>
      <translation>Herunterladen</translation>
    </message>
    <message>
      <source>Stop</source>
      <translation>Anhalten</translation>
    </message>
    <message>
      <source>No update feed is set, so no check was made.</source>
      <translation>Es ist kein Update-Feed eingestellt, daher wurde nicht geprüft.</translation>
    </message>
    <message>
      <source>The update feed address "%1" cannot be used.</source>
      <translation>Die Adresse des Update-Feeds „%1“ kann nicht verwendet werden.</translation>
    </message>
    <message>
      <source>The update feed could not be read: %1</source>
      <translation>Der Update-Feed konnte nicht gelesen werden: %1</translation>
    </message>
    <message>
      <source>The update feed could not be read: it is too large.</source>
      <translation>Der Update-Feed konnte nicht gelesen werden: er ist zu groß.</translation>
    </message>
    <message>
      <source>Version %1 is available (this is version %2).</source>
      <translation>Version %1 ist verfügbar (dies ist Version %2).</translation>
    </message>
    <message>
      <source>You have the latest version (%1).</source>
      <translation>Sie haben die neueste Version (%1).</translation>
    </message>
    <message>
      <source>Close</source>
      <translation>Schließen</translation>
    </message>
    <message>
      <source>The check was stopped.</source>
      <translation>Die Prüfung wurde angehalten.</translation>
    </message>
  </context>
  <context>
    <name>cli</name>
    <message>
      <source>The search text "%1" is shorter than the minimum search length of %2 characters (option min-length).</source>
      <translation>Der Suchtext „%1“ ist kürzer als die Mindestsuchlänge von %2 Zeichen (Option min-length).</translation>
    </message>
    <message>
      <source>No splittable product matches "%1".</source>
      <translation>Kein aufteilbarer Artikel passt zu „%1“.</translation>
    </message>
    <message>
      <source>The product text "%1" is shorter than the minimum search length of %2 characters (option min-length), so it selects no product. Nothing was posted.</source>
      <translation>Der Artikeltext „%1“ ist kürzer als die Mindestsuchlänge von %2 Zeichen (Option min-length) und wählt daher keinen Artikel. Es wurde nichts gebucht.</translation>
    </message>
    <message>
      <source>No splittable product matches "%1". Nothing was posted.</source>
      <translation>Kein aufteilbarer Artikel passt zu „%1“. Es wurde nichts gebucht.</translation>
    </message>
    <message>
      <source>%1 products match "%2"; give a text that matches only one of them. Nothing was posted.</source>
      <translation>%1 Artikel passen zu „%2“; geben Sie einen Text an, der nur zu einem von ihnen passt. Es wurde nichts gebucht.</translation>
    </message>
    <message>
      <source>Auto Split was not run: it needs a confirmation, and there is no terminal to ask at. Give --yes to run it without asking.</source>
      <translation>Die automatische Aufteilung wurde nicht ausgeführt: Sie muss bestätigt werden, und es gibt kein Terminal für die Rückfrage. Geben Sie --yes an, um sie ohne Rückfrage auszuführen.</translation>
    </message>
    <message>
      <source>Auto Split was not run.</source>
      <translation>Die automatische Aufteilung wurde nicht ausgeführt.</translation>
    </message>
    <message>
      <source>%1 No option was changed.</source>
      <translation>%1 Es wurde keine Option geändert.</translation>
    </message>
    <message>
      <source>Options that had no value have been given the options dialog's defaults and stored.</source>
      <translation>Optionen ohne Wert haben die Vorgaben des Optionsfensters erhalten und wurden gespeichert.</translation>
    </message>
    <message>
      <source>The options could not be stored.</source>
      <translation>Die Optionen konnten nicht gespeichert werden.</translation>
    </message>
    <message>
      <source>No interrupted splits were found.</source>
      <translation>Es wurden keine unterbrochenen Aufteilungen gefunden.</translation>
    </message>
    <message>
      <source>%1 interrupted split(s) found, %2 left open.</source>
      <translation>%1 unterbrochene Aufteilung(en) gefunden, %2 offen geblieben.</translation>
    </message>
    <message>
      <source>No company data has been chosen. Give the folder of the company data with --data.</source>
      <translation>Es wurden keine Firmendaten gewählt. Geben Sie den Ordner der Firmendaten mit --data an.</translation>
    </message>
    <message>
      <source>There is no company data in "%1". Check the folder given with --data.</source>
      <translation>In „%1“ liegen keine Firmendaten. Prüfen Sie den mit --data angegebenen Ordner.</translation>
    </message>
    <message>
      <source>The company data in "%1" could not be opened.</source>
      <translation>Die Firmendaten in „%1“ konnten nicht geöffnet werden.</translation>
    </message>
    <message>
      <source>No options were stored for this company data, so the first-use defaults have been stored (see the options command).</source>
      <translation>Für diese Firmendaten waren keine Optionen gespeichert, daher wurden die Vorgaben für die erste Verwendung gespeichert (siehe den Befehl options).</translation>
    </message>
    <message>
      <source>Password: </source>
      <translation>Passwort: </translation>
    </message>
    <message>
      <source>Password for %1: </source>
      <translation>Passwort für %1: </translation>
    </message>
    <message>
      <source>--password-stdin was given, but standard input holds no password line.</source>
      <translation>--password-stdin wurde angegeben, aber die Standardeingabe enthält keine Passwortzeile.</translation>
    </message>
    <message>
      <source>The company data in "%1" needs a sign-in. Give the user name with --user and the password on standard input with --password-stdin.</source>
      <translation>Die Firmendaten in „%1“ erfordern eine Anmeldung. Geben Sie den Benutzernamen mit --user und das Passwort über die Standardeingabe mit --password-stdin an.</translation>
    </message>
    <message>
      <source>No user name was given; the company data cannot be opened without a sign-in.</source>
      <translation>Es wurde kein Benutzername angegeben; die Firmendaten können ohne Anmeldung nicht geöffnet werden.</translation>
    </message>
    <message>
      <source>No password was entered; the company data cannot be opened without a sign-in.</source>
      <translation>Es wurde kein Passwort eingegeben; die Firmendaten können ohne Anmeldung nicht geöffnet werden.</translation>
    </message>
    <message>
      <source>The split history could not be read. %1</source>
      <translation>Der Aufteilungsverlauf konnte nicht gelesen werden. %1</translation>
    </message>
    <message>
      <source>There is no split pair %1 in the company data. Nothing was posted.</source>
      <translation>In den Firmendaten gibt es kein Aufteilungspaar %1. Es wurde nichts gebucht.</translation>
    </message>
    <message>
      <source>No split pair has the reference %1. Nothing was posted.</source>
      <translation>Kein Aufteilungspaar hat die Referenz %1. Es wurde nichts gebucht.</translation>
    </message>
    <message>
      <source>The split was not undone: the undo needs a confirmation, and there is no terminal to ask at. Give --yes to undo it without asking.</source>
      <translation>Die Aufteilung wurde nicht rückgängig gemacht: Das Rückgängigmachen muss bestätigt werden, und es gibt kein Terminal für die Rückfrage. Geben Sie --yes an, um sie ohne Rückfrage rückgängig zu machen.</translation>
    </message>
    <message>
      <source>The split was not undone.</source>
      <translation>Die Aufteilung wurde nicht rückgängig gemacht.</translation>
    </message>
    <message>
      <source>CUSTOM_1, CUSTOM_2 or CUSTOM_3</source>
      <translation>CUSTOM_1, CUSTOM_2 oder CUSTOM_3</translation>
    </message>
    <message>
      <source>Y or N</source>
      <translation>Y oder N</translation>
    </message>
    <message>
      <source>a whole number from 2 to 9</source>
      <translation>eine ganze Zahl von 2 bis 9</translation>
    </message>
    <message>
      <source>There is no option "%1"; the options are %2.</source>
      <translation>Es gibt keine Option „%1“; die Optionen sind %2.</translation>
    </message>
    <message>
      <source>The option %1 takes %2, not "%3".</source>
      <translation>Die Option %1 erwartet %2, nicht „%3“.</translation>
    </message>
    <message>
      <source>The option %1 is given more than once.</source>
      <translation>Die Option %1 ist mehr als einmal angegeben.</translation>
    </message>
  </context>
  <context>
    <name>options::OptionsDialog</name>
    <message>
      <source>Stock Split Info Field</source>
      <translation>Feld für Aufteilungsangabe</translation>
    </message>
    <message>
      <source>Cache Product List</source>
      <translation>Artikelliste zwischenspeichern</translation>
    </message>
    <message>
      <source>Search Descriptions</source>
      <translation>Beschreibungen durchsuchen</translation>
    </message>
    <message>
      <source>Min Search Length</source>
      <translation>Mindestsuchlänge</translation>
    </message>
    <message>
      <source>Calculate New CP</source>
      <translation>Neuen EP berechnen</translation>
    </message>
    <message>
      <source>(9999 Records Cached)</source>
      <translation>(9999 Datensätze zwischengespeichert)</translation>
    </message>
    <message>
      <source>Use free stock level instead of quantity in stock</source>
      <translation>Freien Bestand statt Lagerbestand verwenden</translation>
    </message>
    <message>
      <source>Auto split when quantity is less than reorder level</source>
      <translation>Automatisch aufteilen, wenn die Menge unter dem Mindestbestand liegt</translation>
    </message>
    <message>
      <source>Split through chains</source>
      <translation>Über Ketten aufteilen</translation>
    </message>
    <message>
      <source>(%1 Record Cached)</source>
      <translation>(%1 Datensatz zwischengespeichert)</translation>
    </message>
    <message>
      <source>(%1 Records Cached)</source>
      <translation>(%1 Datensätze zwischengespeichert)</translation>
    </message>
    <message>
      <source>%1 - Options</source>
      <translation>%1 – Optionen</translation>
    </message>
    <message>
      <source>Options</source>
      <translation>Optionen</translation>
    </message>
    <message>
      <source>The stock record field (CUSTOM_1 to CUSTOM_3) that holds the split text, for example 12 x EACH</source>
      <translation>Das Feld des Lagerdatensatzes (CUSTOM_1 bis CUSTOM_3), das die Aufteilungsangabe enthält, zum Beispiel 12 x EACH</translation>
    </message>
    <message>
      <source>Select the minimum number of characters that must be entered in the search box before a Product search will be carried out.</source>
      <translation>Wählen Sie, wie viele Zeichen mindestens in das Suchfeld eingegeben werden müssen, bevor nach Artikeln gesucht wird.</translation>
    </message>
    <message>
      <source>Auto Split</source>
      <translation>Automatische Aufteilung</translation>
    </message>
    <message>
      <source>Tick to let Auto Split first split a parent that is short from its own parent, and so on up to 8 levels: a pallet into cases, then a case into units.</source>
      <translation>Ankreuzen, damit die automatische Aufteilung einen Ausgangsartikel mit zu wenig Bestand zuerst aus seinem eigenen Ausgangsartikel aufteilt, und so weiter über bis zu 8 Ebenen: eine Palette in Kartons, dann einen Karton in Einheiten.</translation>
    </message>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Press this button to save any changes and close this window.</source>
      <translation>Klicken Sie hier, um die Änderungen zu speichern und dieses Fenster zu schließen.</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Abbrechen</translation>
    </message>
    <message>
      <source>Press this button to close this window without saving any changes.</source>
      <translation>Klicken Sie hier, um dieses Fenster zu schließen, ohne die Änderungen zu speichern.</translation>
    </message>
  </context>
  <context>
    <name>split::AutoSplitPreviewWindow</name>
    <message>
      <source>Split first, to bring %1 into stock for the split on line %2</source>
      <translation>Wird zuerst aufgeteilt, um %1 für die Aufteilung in Zeile %2 an Lager zu bringen</translation>
    </message>
    <message>
      <source>Parent</source>
      <translation>Ausgangsartikel</translation>
    </message>
    <message>
      <source>Qty</source>
      <translation>Menge</translation>
    </message>
    <message>
      <source>Child</source>
      <translation>Zielartikel</translation>
    </message>
    <message>
      <source>Level Before</source>
      <translation>Bestand vorher</translation>
    </message>
    <message>
      <source>Level After</source>
      <translation>Bestand nachher</translation>
    </message>
    <message>
      <source>Re-order Level</source>
      <translation>Mindestbestand</translation>
    </message>
    <message>
      <source>Free Stock Before</source>
      <translation>Freier Bestand vorher</translation>
    </message>
    <message>
      <source>Free Stock After</source>
      <translation>Freier Bestand nachher</translation>
    </message>
    <message>
      <source>Auto Split Preview</source>
      <translation>Vorschau der automatischen Aufteilung</translation>
    </message>
    <message>
      <source>&amp;Run Auto Split</source>
      <translation>Automatische Aufteilung &amp;ausführen</translation>
    </message>
    <message>
      <source>&amp;Close</source>
      <translation>&amp;Schließen</translation>
    </message>
  </context>
  <context>
    <name>split::SplitHistoryModel</name>
    <message>
      <source>Done</source>
      <translation>Erledigt</translation>
    </message>
    <message>
      <source>Reversed</source>
      <translation>Storniert</translation>
    </message>
    <message>
      <source>Interrupted</source>
      <translation>Unterbrochen</translation>
    </message>
    <message>
      <source>Undone</source>
      <translation>Rückgängig gemacht</translation>
    </message>
    <message>
      <source>%1 by %2</source>
      <translation>%1 durch %2</translation>
    </message>
    <message>
      <source>%1 of %2</source>
      <translation>%1 vom %2</translation>
    </message>
    <message>
      <source>Undo of %1</source>
      <translation>Rücknahme von %1</translation>
    </message>
    <message>
      <source>%1 undo of %2</source>
      <translation>%1: Rücknahme von %2</translation>
    </message>
    <message>
      <source>%1, undone by pair %2</source>
      <translation>%1, rückgängig gemacht durch Paar %2</translation>
    </message>
    <message>
      <source>Pair</source>
      <translation>Paar</translation>
    </message>
    <message>
      <source>Date</source>
      <translation>Datum</translation>
    </message>
    <message>
      <source>Reference</source>
      <translation>Referenz</translation>
    </message>
    <message>
      <source>From Product</source>
      <translation>Von Artikel</translation>
    </message>
    <message>
      <source>Qty</source>
      <translation>Menge</translation>
    </message>
    <message>
      <source>To Product</source>
      <translation>Zu Artikel</translation>
    </message>
    <message>
      <source>Cost</source>
      <translation>Einstandspreis</translation>
    </message>
    <message>
      <source>State</source>
      <translation>Status</translation>
    </message>
  </context>
  <context>
    <name>split::SplitHistoryWindow</name>
    <message>
      <source>Stock Split Error</source>
      <translation>Stock Split – Fehler</translation>
    </message>
    <message>
      <source>Split history for a spreadsheet (*.csv)</source>
      <translation>Aufteilungsverlauf für eine Tabellenkalkulation (*.csv)</translation>
    </message>
    <message>
      <source>Stock transactions for the accounts package's import (*.csv)</source>
      <translation>Lagerbewegungen für den Import in die Buchhaltung (*.csv)</translation>
    </message>
    <message>
      <source>Split History</source>
      <translation>Aufteilungsverlauf</translation>
    </message>
    <message>
      <source>&amp;Product or reference:</source>
      <translation>&amp;Artikel oder Referenz:</translation>
    </message>
    <message>
      <source>&amp;Undo</source>
      <translation>&amp;Rückgängig</translation>
    </message>
    <message>
      <source>&amp;Export</source>
      <translation>&amp;Exportieren</translation>
    </message>
    <message>
      <source>&amp;Close</source>
      <translation>&amp;Schließen</translation>
    </message>
    <message>
      <source>1 split pair</source>
      <translation>1 Aufteilungspaar</translation>
    </message>
    <message>
      <source>%1 split pairs</source>
      <translation>%1 Aufteilungspaare</translation>
    </message>
    <message>
      <source>%1 so far, more as you scroll</source>
      <translation>%1 bisher, weitere beim Blättern</translation>
    </message>
    <message>
      <source>Choose the pair to undo in the list.</source>
      <translation>Wählen Sie in der Liste das Paar, das rückgängig gemacht werden soll.</translation>
    </message>
    <message>
      <source>This pair cannot be undone: its Adjustment In was refused and its Adjustment Out reversed, so it changed no stock.</source>
      <translation>Dieses Paar kann nicht rückgängig gemacht werden: Sein Lagerzugang wurde abgelehnt und sein Lagerabgang storniert, daher hat es keinen Bestand verändert.</translation>
    </message>
    <message>
      <source>This pair cannot be undone yet: it was cut short, and the next start of the program finishes it.</source>
      <translation>Dieses Paar kann noch nicht rückgängig gemacht werden: Es wurde unterbrochen, und der nächste Programmstart schließt es ab.</translation>
    </message>
    <message>
      <source>This pair cannot be undone again: %1 undid it.</source>
      <translation>Dieses Paar kann nicht noch einmal rückgängig gemacht werden: %1 hat es rückgängig gemacht.</translation>
    </message>
    <message>
      <source>The split history could not be read further. %1</source>
      <translation>Der Aufteilungsverlauf konnte nicht weiter gelesen werden. %1</translation>
    </message>
    <message>
      <source>%1 was undone.</source>
      <translation>%1 wurde rückgängig gemacht.</translation>
    </message>
    <message>
      <source>%1 was not undone.</source>
      <translation>%1 wurde nicht rückgängig gemacht.</translation>
    </message>
    <message>
      <source>Export Split History</source>
      <translation>Aufteilungsverlauf exportieren</translation>
    </message>
    <message>
      <source>The file "%1" could not be written (%2). Nothing was written; check the folder and the free space, then export again.</source>
      <translation>Die Datei „%1“ konnte nicht geschrieben werden (%2). Es wurde nichts geschrieben; prüfen Sie den Ordner und den freien Speicherplatz und exportieren Sie dann erneut.</translation>
    </message>
    <message>
      <source>Nothing was exported.</source>
      <translation>Es wurde nichts exportiert.</translation>
    </message>
    <message>
      <source>%1 exported to %2.</source>
      <translation>%1 nach %2 exportiert.</translation>
    </message>
  </context>
  <context>
    <name>ui_common::MessageBox</name>
    <message>
      <source>OK</source>
      <translation>OK</translation>
    </message>
    <message>
      <source>Cancel</source>
      <translation>Abbrechen</translation>
    </message>
    <message>
      <source>&amp;Yes</source>
      <translation>&amp;Ja</translation>
    </message>
    <message>
      <source>&amp;No</source>
      <translation>&amp;Nein</translation>
    </message>
  </context>
</TS>

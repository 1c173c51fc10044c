<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de">
<context>
    <name>ProgramArguments</name>
    <message>
        <source>Run stocksplit --help to see the options.</source>
        <translation>Mit stocksplit --help sehen Sie die Optionen.</translation>
    </message>
    <message>
        <source>Splits parent stock items (a case, a bulk pack) into units of their child item in the
company data, by hand or with Auto Split.

Without --data it opens the company used last, else the demo company, else it asks
for the data path.</source>
        <translation>Teilt Ausgangsartikel (einen Karton, ein Großgebinde) in den Firmendaten in Einheiten
ihres Zielartikels auf, von Hand oder mit der automatischen Aufteilung.

Ohne --data öffnet es die zuletzt verwendete Firma, sonst die Demofirma, sonst fragt es
nach dem Datenpfad.</translation>
    </message>
    <message>
        <source>Open the company data in folder DIR.</source>
        <translation>Die Firmendaten im Ordner DIR öffnen.</translation>
    </message>
    <message>
        <source>Sign in as NAME (the password is asked for when the company needs one).</source>
        <translation>Als NAME anmelden (das Kennwort wird erfragt, wenn die Firma eines verlangt).</translation>
    </message>
    <message>
        <source>Show this help and exit.</source>
        <translation>Diese Hilfe zeigen und beenden.</translation>
    </message>
    <message>
        <source>Show the program&apos;s name and version and exit.</source>
        <translation>Name und Version des Programms zeigen und beenden.</translation>
    </message>
    <message>
        <source>Usage: stocksplit [options]</source>
        <translation>Aufruf: stocksplit [Optionen]</translation>
    </message>
    <message>
        <source>Unexpected argument &apos;%1&apos;.</source>
        <translation>Unerwartetes Argument „%1“.</translation>
    </message>
    <message>
        <source>The user name given with --user holds a line break or another control character; give the name as it is set up in the company data.</source>
        <translation>Der mit --user angegebene Benutzername enthält einen Zeilenumbruch oder ein anderes Steuerzeichen; geben Sie den Namen so an, wie er in den Firmendaten eingerichtet ist.</translation>
    </message>
</context>
<context>
    <name>accounts</name>
    <message>
        <source>The password library could not be started, so no sign-in can be checked.</source>
        <translation>Die Passwortbibliothek konnte nicht gestartet werden, daher kann keine Anmeldung geprüft werden.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; can be read here but not changed: the file or its folder is write-protected for you. Nothing was changed. To post or change stock, ask for write access to the file and its folder, or work on a copy you may change.</source>
        <translation>Die Firmendatendatei „%1“ kann hier gelesen, aber nicht geändert werden: Die Datei oder ihr Ordner ist für Sie schreibgeschützt. Es wurde nichts geändert. Um Bestand zu buchen oder zu ändern, bitten Sie um Schreibrechte für die Datei und ihren Ordner, oder arbeiten Sie mit einer Kopie, die Sie ändern dürfen.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; has the unknown data version %2. Restore the company data from a backup.</source>
        <translation>Die Firmendatendatei „%1“ hat die unbekannte Datenversion %2. Stellen Sie die Firmendaten aus einer Sicherung wieder her.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; could not be used: %2.</source>
        <translation>Die Firmendatendatei „%1“ konnte nicht verwendet werden: %2.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; is in use by another program and stayed locked for longer than %2 seconds. Try again when the other program has finished its work.</source>
        <translation>Die Firmendatendatei „%1“ wird von einem anderen Programm verwendet und blieb länger als %2 Sekunden gesperrt. Versuchen Sie es erneut, wenn das andere Programm seine Arbeit beendet hat.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; is damaged or is not company data. Restore the company data from a backup.</source>
        <translation>Die Firmendatendatei „%1“ ist beschädigt oder enthält keine Firmendaten. Stellen Sie die Firmendaten aus einer Sicherung wieder her.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; could not be opened. Check that the data path is right and the folder is still there.</source>
        <translation>Die Firmendatendatei „%1“ konnte nicht geöffnet werden. Prüfen Sie, ob der Datenpfad stimmt und der Ordner noch vorhanden ist.</translation>
    </message>
    <message>
        <source>The disk that holds the company data file &quot;%1&quot; is full. Free some space and try again.</source>
        <translation>Das Laufwerk mit der Firmendatendatei „%1“ ist voll. Schaffen Sie Platz und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; did not take a value (a text too long or a figure outside what it allows). Nothing was changed.</source>
        <translation>Die Firmendatendatei „%1“ hat einen Wert nicht angenommen (ein zu langer Text oder eine Zahl außerhalb des Erlaubten). Es wurde nichts geändert.</translation>
    </message>
    <message>
        <source>Reading or writing the company data file &quot;%1&quot; failed (%2). Check the disk or the network connection and try again.</source>
        <translation>Das Lesen oder Schreiben der Firmendatendatei „%1“ ist fehlgeschlagen (%2). Prüfen Sie das Laufwerk oder die Netzwerkverbindung und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; already holds company data; it was left as it is. Choose an empty folder for new company data.</source>
        <translation>Der Ordner „%1“ enthält bereits Firmendaten; er wurde unverändert gelassen. Wählen Sie einen leeren Ordner für neue Firmendaten.</translation>
    </message>
    <message>
        <source>The folder &quot;%1&quot; could not be created. Check the path and that you may write there.</source>
        <translation>Der Ordner „%1“ konnte nicht angelegt werden. Prüfen Sie den Pfad und ob Sie dort schreiben dürfen.</translation>
    </message>
    <message>
        <source>No company data was found in &quot;%1&quot; (the file company.db is missing). Choose the folder that holds the company data.</source>
        <translation>In „%1“ wurden keine Firmendaten gefunden (die Datei company.db fehlt). Wählen Sie den Ordner, in dem die Firmendaten liegen.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; cannot be read here: its folder is write-protected for you, and changes another program made are still in &quot;%1-wal&quot; beside it. Ask for write access to the folder, or try again once the other program has closed the data.</source>
        <translation>Die Firmendatendatei „%1“ kann hier nicht gelesen werden: Ihr Ordner ist für Sie schreibgeschützt, und Änderungen eines anderen Programms liegen noch in „%1-wal“ daneben. Bitten Sie um Schreibrechte für den Ordner, oder versuchen Sie es erneut, sobald das andere Programm die Daten geschlossen hat.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; was written by a newer version of Stock Split (data version %2; this version reads up to %3). Use a newer version of Stock Split with this company data.</source>
        <translation>Die Firmendatendatei „%1“ wurde von einer neueren Version von Stock Split geschrieben (Datenversion %2; diese Version liest bis %3). Verwenden Sie für diese Firmendaten eine neuere Version von Stock Split.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; is not company data, or it is damaged. Restore the company data from a backup or choose another data path.</source>
        <translation>Die Datei „%1“ enthält keine Firmendaten oder ist beschädigt. Stellen Sie die Firmendaten aus einer Sicherung wieder her oder wählen Sie einen anderen Datenpfad.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; is damaged: the field %2 is missing. Restore the company data from a backup.</source>
        <translation>Die Firmendatendatei „%1“ ist beschädigt: Das Feld %2 fehlt. Stellen Sie die Firmendaten aus einer Sicherung wieder her.</translation>
    </message>
    <message>
        <source>A user name must have 1 to %1 characters; the name was not stored.</source>
        <translation>Ein Benutzername muss 1 bis %1 Zeichen haben; der Name wurde nicht gespeichert.</translation>
    </message>
    <message>
        <source>There was not enough memory to protect the password of user &quot;%1&quot;; the user was not stored. Close other programs and try again.</source>
        <translation>Es war nicht genug Speicher vorhanden, um das Passwort des Benutzers „%1“ zu schützen; der Benutzer wurde nicht gespeichert. Schließen Sie andere Programme und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>No company data has been chosen. Choose the company data path first.</source>
        <translation>Es wurden keine Firmendaten gewählt. Wählen Sie zuerst den Datenpfad der Firma.</translation>
    </message>
    <message>
        <source>The company data could not be opened. %1</source>
        <translation>Die Firmendaten konnten nicht geöffnet werden. %1</translation>
    </message>
    <message>
        <source>No company data was found at &quot;%1&quot;. Check the data path, or choose the folder that holds the company data.</source>
        <translation>In „%1“ wurden keine Firmendaten gefunden. Prüfen Sie den Datenpfad oder wählen Sie den Ordner, in dem die Firmendaten liegen.</translation>
    </message>
    <message>
        <source>The company data at &quot;%1&quot; needs a sign-in, and no user name was given. Sign in with your user name and password.</source>
        <translation>Die Firmendaten in „%1“ erfordern eine Anmeldung, und es wurde kein Benutzername angegeben. Melden Sie sich mit Ihrem Benutzernamen und Passwort an.</translation>
    </message>
    <message>
        <source>The user name or the password is not right for the company data at &quot;%1&quot;. Check both (letter case counts in the password) and sign in again.</source>
        <translation>Benutzername oder Passwort sind für die Firmendaten in „%1“ nicht richtig. Prüfen Sie beides (im Passwort zählt die Groß- und Kleinschreibung) und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The disk that holds the split journal &quot;%1&quot; is full. Free some space and try again.</source>
        <translation>Das Laufwerk mit dem Aufteilungsjournal „%1“ ist voll. Schaffen Sie Platz und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; is damaged or is not a split journal.</source>
        <translation>Das Aufteilungsjournal „%1“ ist beschädigt oder kein Aufteilungsjournal.</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; could not be %2 (%3). Check that you may write to the folder &quot;%4&quot; and that the disk is not full.</source>
        <translation>Das Aufteilungsjournal „%1“ konnte nicht %2 werden (%3). Prüfen Sie, ob Sie in den Ordner „%4“ schreiben dürfen und das Laufwerk nicht voll ist.</translation>
    </message>
    <message>
        <source>used</source>
        <translation>verwendet</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; was written by a newer version of Stock Split. Use that version with this company.</source>
        <translation>Das Aufteilungsjournal „%1“ wurde von einer neueren Version von Stock Split geschrieben. Verwenden Sie für diese Firma jene Version.</translation>
    </message>
    <message>
        <source>opened</source>
        <translation>geöffnet</translation>
    </message>
    <message>
        <source>The company data was opened for reading only, so no posting can be made.</source>
        <translation>Die Firmendaten wurden nur zum Lesen geöffnet, daher kann nichts gebucht werden.</translation>
    </message>
    <message>
        <source>This posting has already been sent; a new adjustment needs a new posting.</source>
        <translation>Diese Buchung wurde bereits gesendet; eine neue Lagerbuchung braucht eine neue Buchung.</translation>
    </message>
    <message>
        <source>The posting has no item; add an item before sending it.</source>
        <translation>Die Buchung hat keine Position; fügen Sie vor dem Senden eine Position hinzu.</translation>
    </message>
    <message>
        <source>The accounts data did not take a value of this posting (a text too long or a figure outside what it allows), so nothing was posted. Check the item&apos;s code, price and quantity.</source>
        <translation>Die Buchhaltungsdaten haben einen Wert dieser Buchung nicht angenommen (ein zu langer Text oder eine Zahl außerhalb des Erlaubten), daher wurde nichts gebucht. Prüfen Sie Nummer, Preis und Menge der Position.</translation>
    </message>
    <message>
        <source>The posting has no stock code.</source>
        <translation>Die Buchung hat keine Artikelnummer.</translation>
    </message>
    <message>
        <source>The item&apos;s stock code %1 is not the header&apos;s stock code %2.</source>
        <translation>Die Artikelnummer %1 der Position ist nicht die Artikelnummer %2 des Kopfes.</translation>
    </message>
    <message>
        <source>The transaction type %1 for stock code %2 is neither 1 (Adjustment In) nor 2 (Adjustment Out).</source>
        <translation>Die Buchungsart %1 für die Artikelnummer %2 ist weder 1 (Lagerzugang) noch 2 (Lagerabgang).</translation>
    </message>
    <message>
        <source>The quantity %1 for stock code %2 is not a number above 0.</source>
        <translation>Die Menge %1 für die Artikelnummer %2 ist keine Zahl über 0.</translation>
    </message>
    <message>
        <source>The reference %1 is longer than %2 characters.</source>
        <translation>Die Referenz %1 ist länger als %2 Zeichen.</translation>
    </message>
    <message>
        <source>The details %1 are longer than %2 characters.</source>
        <translation>Die Angaben %1 sind länger als %2 Zeichen.</translation>
    </message>
    <message>
        <source>The cost price %1 for stock code %2 is not a number of 0 or more.</source>
        <translation>Der Einstandspreis %1 für die Artikelnummer %2 ist keine Zahl ab 0.</translation>
    </message>
    <message>
        <source>The date %1 for stock code %2 is not a date.</source>
        <translation>Das Datum %1 für die Artikelnummer %2 ist kein Datum.</translation>
    </message>
    <message>
        <source>The stock code %1 does not exist.</source>
        <translation>Die Artikelnummer %1 existiert nicht.</translation>
    </message>
    <message>
        <source>The stock item %1 is inactive.</source>
        <translation>Der Lagerartikel %1 ist inaktiv.</translation>
    </message>
    <message>
        <source>The item %1 is not a stock item (its type is %2), so its stock cannot be adjusted.</source>
        <translation>Der Artikel %1 ist kein Lagerartikel (seine Art ist %2), daher kann sein Bestand nicht gebucht werden.</translation>
    </message>
    <message>
        <source>An Adjustment Out of %1 would take the stock of %2 below zero (%3 in stock), and this company does not allow negative stock.</source>
        <translation>Ein Lagerabgang von %1 würde den Bestand von %2 unter null bringen (%3 an Lager), und diese Firma erlaubt keinen negativen Bestand.</translation>
    </message>
    <message>
        <source>The last purchase price of %1 is %2, below zero, and the accounts data values no stock at a negative price. Correct the item&apos;s last purchase price and try again.</source>
        <translation>Der letzte Einkaufspreis von %1 ist %2, also unter null, und die Buchhaltungsdaten bewerten keinen Bestand zu einem negativen Preis. Korrigieren Sie den letzten Einkaufspreis des Artikels und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The company data file &quot;%1&quot; is no longer there: it was moved or deleted while Stock Split was using it. Check the data path, then try again.</source>
        <translation>Die Firmendatendatei „%1“ ist nicht mehr vorhanden: Sie wurde verschoben oder gelöscht, während Stock Split sie verwendete. Prüfen Sie den Datenpfad und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The company data keeps no split numbers of its own.</source>
        <translation>Die Firmendaten führen keine eigenen Aufteilungsnummern.</translation>
    </message>
</context>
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
        <source>No company data was found in &quot;%1&quot;, so nothing was added to the Quick Access List. Press Browse to choose company data kept elsewhere.</source>
        <translation>In „%1“ wurden keine Firmendaten gefunden, daher wurde nichts zur Schnellzugriffsliste hinzugefügt. Klicken Sie auf Durchsuchen, um Firmendaten an einem anderen Ort zu wählen.</translation>
    </message>
    <message>
        <source>Enter the folder of the company data first.</source>
        <translation>Geben Sie zuerst den Ordner der Firmendaten ein.</translation>
    </message>
    <message>
        <source>There is no company data in &quot;%1&quot;, so it was not added to the Quick Access List.</source>
        <translation>In „%1“ liegen keine Firmendaten, daher wurde der Ordner nicht zur Schnellzugriffsliste hinzugefügt.</translation>
    </message>
    <message>
        <source>The company could not be made in &quot;%1&quot;: %2</source>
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
        <source>There is no company data in &quot;%1&quot;. Choose a folder that holds company data, or press Demo or Practice to use a company made for trying the program.</source>
        <translation>In „%1“ liegen keine Firmendaten. Wählen Sie einen Ordner mit Firmendaten oder klicken Sie auf Demo oder Übung, um eine Firma zum Ausprobieren des Programms zu verwenden.</translation>
    </message>
</context>
<context>
    <name>addonlib</name>
    <message>
        <source>The folder &quot;%1&quot;, where Stock Split keeps what every user of this company shares (the split numbers, the locks and the split journal), cannot be used (%2). Nothing was posted. Everyone who splits stock in this company needs to be allowed to change that folder: ask for write access to it and to the company data folder.</source>
        <translation>Der Ordner „%1“, in dem Stock Split ablegt, was alle Benutzer dieser Firma teilen (die Aufteilungsnummern, die Sperren und das Aufteilungsjournal), kann nicht verwendet werden (%2). Es wurde nichts gebucht. Alle, die in dieser Firma Bestand aufteilen, müssen diesen Ordner ändern dürfen: Bitten Sie um Schreibrechte dafür und für den Ordner der Firmendaten.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; of Stock Split&apos;s company files cannot be used (%2). Nothing was posted. Check that you may change it and its folder, and that the disk is not full.</source>
        <translation>Die Datei „%1“ der Firmendateien von Stock Split kann nicht verwendet werden (%2). Es wurde nichts gebucht. Prüfen Sie, ob Sie sie und ihren Ordner ändern dürfen und das Laufwerk nicht voll ist.</translation>
    </message>
    <message>
        <source>The disk of the file &quot;%1&quot; is full, so nothing was posted. Make room on it and try again.</source>
        <translation>Das Laufwerk der Datei „%1“ ist voll, daher wurde nichts gebucht. Schaffen Sie darauf Platz und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The file &quot;%1&quot; does not hold a split number, so no number can be taken without the risk of handing one out twice. Nothing was posted. Write the last reference number used (for example 42 for SPLIT042) into it, and split again.</source>
        <translation>Die Datei „%1“ enthält keine Aufteilungsnummer, daher kann keine Nummer vergeben werden, ohne eine doppelt zu vergeben. Es wurde nichts gebucht. Schreiben Sie die zuletzt verwendete Referenznummer hinein (zum Beispiel 42 für SPLIT042) und teilen Sie erneut auf.</translation>
    </message>
    <message>
        <source>The lock file &quot;%1&quot; could not be opened (%2). Check that you may write to the folder &quot;%3&quot;.</source>
        <translation>Die Sperrdatei „%1“ konnte nicht geöffnet werden (%2). Prüfen Sie, ob Sie in den Ordner „%3“ schreiben dürfen.</translation>
    </message>
    <message>
        <source>The lock file &quot;%1&quot; could not be locked (%2).</source>
        <translation>Die Sperrdatei „%1“ konnte nicht gesperrt werden (%2).</translation>
    </message>
    <message>
        <source>another program</source>
        <translation>ein anderes Programm</translation>
    </message>
    <message>
        <source>user %1</source>
        <translation>Benutzer %1</translation>
    </message>
    <message>
        <source>process %1</source>
        <translation>Prozess %1</translation>
    </message>
    <message>
        <source> on host %1</source>
        <translation> auf Rechner %1</translation>
    </message>
    <message>
        <source>host %1</source>
        <translation>Rechner %1</translation>
    </message>
    <message>
        <source>since %1</source>
        <translation>seit %1</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1 (%2)</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; is damaged, so Stock Split cannot read it. Move it aside and start again; the options then have to be set once more.</source>
        <translation>Die Einstellungsdatei „%1“ ist beschädigt, daher kann Stock Split sie nicht lesen. Legen Sie sie beiseite und starten Sie neu; die Optionen müssen dann erneut eingestellt werden.</translation>
    </message>
    <message>
        <source>The settings file &quot;%1&quot; cannot be read or written. Check that you may change the file and its folder, and that the disk is not full.</source>
        <translation>Die Einstellungsdatei „%1“ kann nicht gelesen oder geschrieben werden. Prüfen Sie, ob Sie die Datei und ihren Ordner ändern dürfen und das Laufwerk nicht voll ist.</translation>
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
        <source>The company data at &quot;%1&quot; needs a sign-in, so its products were not read. Choose User Name in the menu to sign in, then Refresh.</source>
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
    <message>
        <source>user-guide.md</source>
        <comment>file name of the user guide</comment>
        <extracomment>The file of the user guide in this language, as shipped beside user-guide.md (user-guide.LANGUAGE.md).</extracomment>
        <translation>user-guide.de.md</translation>
    </message>
</context>
<context>
    <name>app::MainWindow</name>
    <message>
        <source>Split</source>
        <translation>Aufteilen</translation>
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
        <translation>Automatisch auf&amp;teilen</translation>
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
        <translation>Üb&amp;er</translation>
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
        <translation>Vorscha&amp;u der automatischen Aufteilung</translation>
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
    <message>
        <source>Split</source>
        <comment>caption beside the product box</comment>
        <translation>Teilen</translation>
    </message>
    <message>
        <source>Result</source>
        <comment>caption beside the result</comment>
        <translation>Ziel</translation>
    </message>
    <message>
        <source>Qty</source>
        <comment>caption beside a quantity</comment>
        <translation>Mg.</translation>
    </message>
</context>
<context>
    <name>app::StartUp</name>
    <message>
        <source>Choose the company data to work on. To try the program first, press Demo, then OK.</source>
        <translation>Wählen Sie die Firmendaten, mit denen Sie arbeiten möchten. Um das Programm zuerst auszuprobieren, klicken Sie auf Demo und dann auf OK.</translation>
    </message>
    <message>
        <source>There is no company data in &quot;%1&quot; now. Choose the company data to work on.</source>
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
        <source>The update feed address &quot;%1&quot; cannot be used.</source>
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
    <name>catalogue</name>
    <message>
        <source>There is %1 Splittable Product</source>
        <translation>Es gibt %1 aufteilbaren Artikel</translation>
    </message>
    <message>
        <source>There are %1 Splittable Products</source>
        <translation>Es gibt %1 aufteilbare Artikel</translation>
    </message>
    <message>
        <source>Loading Products</source>
        <translation>Artikel werden geladen</translation>
    </message>
    <message>
        <source>Stock Split Error</source>
        <translation>Stock Split – Fehler</translation>
    </message>
    <message>
        <source>Loading Products from Cache</source>
        <translation>Artikel werden aus dem Zwischenspeicher geladen</translation>
    </message>
</context>
<context>
    <name>cli</name>
    <message>
        <source>The search text &quot;%1&quot; is shorter than the minimum search length of %2 characters (option min-length).</source>
        <translation>Der Suchtext „%1“ ist kürzer als die Mindestsuchlänge von %2 Zeichen (Option min-length).</translation>
    </message>
    <message>
        <source>No splittable product matches &quot;%1&quot;.</source>
        <translation>Kein aufteilbarer Artikel passt zu „%1“.</translation>
    </message>
    <message>
        <source>The product text &quot;%1&quot; is shorter than the minimum search length of %2 characters (option min-length), so it selects no product. Nothing was posted.</source>
        <translation>Der Artikeltext „%1“ ist kürzer als die Mindestsuchlänge von %2 Zeichen (Option min-length) und wählt daher keinen Artikel. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>No splittable product matches &quot;%1&quot;. Nothing was posted.</source>
        <translation>Kein aufteilbarer Artikel passt zu „%1“. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>%1 products match &quot;%2&quot;; give a text that matches only one of them. Nothing was posted.</source>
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
        <source>Options that had no value have been given the options dialog&apos;s defaults and stored.</source>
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
        <source>There is no company data in &quot;%1&quot;. Check the folder given with --data.</source>
        <translation>In „%1“ liegen keine Firmendaten. Prüfen Sie den mit --data angegebenen Ordner.</translation>
    </message>
    <message>
        <source>The company data in &quot;%1&quot; could not be opened.</source>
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
        <source>The company data in &quot;%1&quot; needs a sign-in. Give the user name with --user and the password on standard input with --password-stdin.</source>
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
        <source>There is no option &quot;%1&quot;; the options are %2.</source>
        <translation>Es gibt keine Option „%1“; die Optionen sind %2.</translation>
    </message>
    <message>
        <source>The option %1 takes %2, not &quot;%3&quot;.</source>
        <translation>Die Option %1 erwartet %2, nicht „%3“.</translation>
    </message>
    <message>
        <source>The option %1 is given more than once.</source>
        <translation>Die Option %1 ist mehr als einmal angegeben.</translation>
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
        <source>--json and --format are two ways of writing the history; give one of them.</source>
        <translation>--json und --format sind zwei Arten, den Verlauf zu schreiben; geben Sie eine davon an.</translation>
    </message>
    <message>
        <source>--since wants a day as YYYY-MM-DD (for example 2026-12-01), not &quot;%1&quot;.</source>
        <translation>--since erwartet einen Tag als YYYY-MM-DD (zum Beispiel 2026-12-01), nicht „%1“.</translation>
    </message>
    <message>
        <source>&quot;%1&quot; names no split pair: give the pair number that stocksplit-cli history lists, or a reference such as SPLIT042. Nothing was posted.</source>
        <translation>„%1“ bezeichnet kein Aufteilungspaar: Geben Sie die Paarnummer an, die stocksplit-cli history auflistet, oder eine Referenz wie SPLIT042. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>%1 names %2 split pairs that could be undone (references come round again after 999 splits); give the pair number of the one to undo. Nothing was posted.</source>
        <translation>%1 bezeichnet %2 Aufteilungspaare, die rückgängig gemacht werden könnten (Referenzen beginnen nach 999 Aufteilungen von vorn); geben Sie die Paarnummer des rückgängig zu machenden an. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>Run Auto Split now? [y/N] </source>
        <translation>Automatische Aufteilung jetzt ausführen? [j/N] </translation>
    </message>
    <message>
        <source>Usage</source>
        <translation>Aufruf</translation>
    </message>
    <message>
        <source>OPTIONS</source>
        <translation>OPTIONEN</translation>
    </message>
    <message>
        <source>SUBCOMMAND</source>
        <translation>BEFEHL</translation>
    </message>
    <message>
        <source>SUBCOMMANDS</source>
        <translation>BEFEHLE</translation>
    </message>
    <message>
        <source>Positionals</source>
        <translation>Argumente</translation>
    </message>
    <message>
        <source>REQUIRED</source>
        <translation>ERFORDERLICH</translation>
    </message>
    <message>
        <source>TEXT</source>
        <translation>TEXT</translation>
    </message>
    <message>
        <source>DIR</source>
        <translation>ORDNER</translation>
    </message>
    <message>
        <source>NAME</source>
        <translation>NAME</translation>
    </message>
    <message>
        <source>REF</source>
        <translation>REFERENZ</translation>
    </message>
    <message>
        <source>CODE</source>
        <translation>ARTIKELNUMMER</translation>
    </message>
    <message>
        <source>YYYY-MM-DD</source>
        <translation>JJJJ-MM-TT</translation>
    </message>
    <message>
        <source>The following arguments were not expected: %1</source>
        <translation>Diese Argumente wurden nicht erwartet: %1</translation>
    </message>
    <message>
        <source>The following argument was not expected: %1</source>
        <translation>Dieses Argument wurde nicht erwartet: %1</translation>
    </message>
    <message>
        <source>%1 is required</source>
        <translation>%1 fehlt, muss aber angegeben werden</translation>
    </message>
    <message>
        <source>%1: 1 required %2 missing</source>
        <translation>%1: Der Wert %2 fehlt</translation>
    </message>
    <message>
        <source>Splits stock in the company data of Stock Split: lists the splittable products, splits one, runs Auto Split, lists and undoes what was split, and shows or sets the options. It uses the same options, settings, product cache and split numbers as the program.</source>
        <translation>Teilt Lagerbestand in den Firmendaten von Stock Split auf: listet die aufteilbaren Artikel, teilt einen auf, führt die automatische Aufteilung aus, listet Aufteilungen und macht sie rückgängig und zeigt oder setzt die Optionen. Es verwendet dieselben Optionen, Einstellungen, denselben Artikelzwischenspeicher und dieselben Aufteilungsnummern wie das Programm.</translation>
    </message>
    <message>
        <source>Options</source>
        <translation>Optionen</translation>
    </message>
    <message>
        <source>Print this help message and exit</source>
        <translation>Diese Hilfe zeigen und beenden</translation>
    </message>
    <message>
        <source>Display program version information and exit</source>
        <translation>Die Version des Programms zeigen und beenden</translation>
    </message>
    <message>
        <source>Run with --help for more information.</source>
        <translation>Mit --help erfahren Sie mehr.</translation>
    </message>
    <message>
        <source>Subcommands</source>
        <translation>Befehle</translation>
    </message>
    <message>
        <source>Folder of the company data (default: the last one used)</source>
        <translation>Ordner der Firmendaten (sonst der zuletzt verwendete)</translation>
    </message>
    <message>
        <source>User name for the sign-in (default: the last one used)</source>
        <translation>Benutzername für die Anmeldung (sonst der zuletzt verwendete)</translation>
    </message>
    <message>
        <source>Read the password from the first line of standard input</source>
        <translation>Das Kennwort aus der ersten Zeile der Standardeingabe lesen</translation>
    </message>
    <message>
        <source>Print the result as JSON on standard output</source>
        <translation>Das Ergebnis als JSON auf die Standardausgabe schreiben</translation>
    </message>
    <message>
        <source>List the splittable products, or those SEARCH matches</source>
        <translation>Die aufteilbaren Artikel listen, oder die, auf die SEARCH passt</translation>
    </message>
    <message>
        <source>Text as typed into the product box</source>
        <translation>Text, wie er in das Artikelfeld eingegeben wird</translation>
    </message>
    <message>
        <source>Split QTY units of the one product PRODUCT selects</source>
        <translation>QTY Einheiten des einen Artikels aufteilen, den PRODUCT auswählt</translation>
    </message>
    <message>
        <source>Text as typed into the product box; must select one product</source>
        <translation>Text, wie er in das Artikelfeld eingegeben wird; muss genau einen Artikel auswählen</translation>
    </message>
    <message>
        <source>Number of parent units to split</source>
        <translation>Anzahl der Einheiten des Ausgangsartikels, die aufgeteilt werden</translation>
    </message>
    <message>
        <source>Top up every short child product from its parent</source>
        <translation>Jeden Zielartikel mit zu wenig Bestand aus seinem Ausgangsartikel auffüllen</translation>
    </message>
    <message>
        <source>List what would be split and post nothing</source>
        <translation>Listen, was aufgeteilt würde, und nichts buchen</translation>
    </message>
    <message>
        <source>Run without asking for confirmation</source>
        <translation>Ohne Rückfrage ausführen</translation>
    </message>
    <message>
        <source>Show the options, or set them: field, cache, descriptions, min-length, calculate-cost, free-stock, reorder, chains</source>
        <translation>Die Optionen zeigen oder setzen: field, cache, descriptions, min-length, calculate-cost, free-stock, reorder, chains</translation>
    </message>
    <message>
        <source>Options to set, for example reorder=Y</source>
        <translation>Zu setzende Optionen, zum Beispiel reorder=Y</translation>
    </message>
    <message>
        <source>Finish the splits a stopped program left half posted (also done before every posting command)</source>
        <translation>Die Aufteilungen abschließen, die ein abgebrochenes Programm halb gebucht hinterlassen hat (geschieht auch vor jedem Befehl, der bucht)</translation>
    </message>
    <message>
        <source>List what would be done and post nothing</source>
        <translation>Listen, was getan würde, und nichts buchen</translation>
    </message>
    <message>
        <source>List the split pairs, newest first</source>
        <translation>Die Aufteilungspaare listen, das neueste zuerst</translation>
    </message>
    <message>
        <source>Only the pairs with this reference</source>
        <translation>Nur die Paare mit dieser Referenz</translation>
    </message>
    <message>
        <source>Only the pairs that split from or into this stock code</source>
        <translation>Nur die Paare, die von dieser oder in diese Artikelnummer aufgeteilt haben</translation>
    </message>
    <message>
        <source>Only the pairs of this day or later</source>
        <translation>Nur die Paare dieses Tages oder später</translation>
    </message>
    <message>
        <source>Print the pairs as a JSON array</source>
        <translation>Die Paare als JSON-Array schreiben</translation>
    </message>
    <message>
        <source>csv: a CSV file with a header row; import: the pairs&apos; postings in the accounts package&apos;s stock-transaction import layout</source>
        <translation>csv: eine CSV-Datei mit Kopfzeile; import: die Buchungen der Paare im Importformat für Lagerbewegungen der Buchhaltung</translation>
    </message>
    <message>
        <source>Take back a split pair by posting its opposite</source>
        <translation>Ein Aufteilungspaar zurücknehmen, indem das Gegenteil gebucht wird</translation>
    </message>
    <message>
        <source>The pair number history lists, or a reference only one done pair carries</source>
        <translation>Die Paarnummer, die history listet, oder eine Referenz, die nur ein ausgeführtes Paar trägt</translation>
    </message>
    <message>
        <source>Undo without asking for confirmation</source>
        <translation>Ohne Rückfrage rückgängig machen</translation>
    </message>
    <message>
        <source>a command is needed: products, split, auto-split, history, undo, options or recover.</source>
        <translation>ein Befehl fehlt: products, split, auto-split, history, undo, options oder recover.</translation>
    </message>
    <message>
        <source>--format takes csv or import, not &quot;%1&quot;.</source>
        <translation>--format nimmt csv oder import, nicht „%1“.</translation>
    </message>
    <message>
        <source>the user name given with --user holds a line break or another control character; give the name as it is set up in the company data.</source>
        <translation>der mit --user angegebene Benutzername enthält einen Zeilenumbruch oder ein anderes Steuerzeichen; geben Sie den Namen so an, wie er in den Firmendaten eingerichtet ist.</translation>
    </message>
    <message>
        <source>y|yes</source>
        <comment>answers to [y/N]</comment>
        <extracomment>The answers taken as yes to a &quot;[y/N]&quot; question, separated by |, beside y and yes, which are always taken.</extracomment>
        <translation>j|ja</translation>
    </message>
    <message>
        <source>Undo it now? [y/N] </source>
        <translation>Jetzt rückgängig machen? [j/N] </translation>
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
    <name>split</name>
    <message>
        <source>The stock figures of %1 do not fit a whole number from -2147483648 to 2147483647, so Auto Split cannot work out its split. Nothing was posted for it and the products after it were not examined.</source>
        <translation>Die Bestandszahlen von %1 passen nicht in eine ganze Zahl von -2147483648 bis 2147483647, daher kann die automatische Aufteilung die Aufteilung nicht berechnen. Dafür wurde nichts gebucht, und die Artikel danach wurden nicht geprüft.</translation>
    </message>
    <message>
        <source>The split factor %1 of %2 is larger than the largest quantity that can be posted (2147483647), so %3 cannot be topped up from it. Nothing was posted for it and the products after it were not examined.</source>
        <translation>Der Aufteilungsfaktor %1 von %2 ist größer als die größte buchbare Menge (2147483647), daher kann %3 nicht daraus aufgefüllt werden. Dafür wurde nichts gebucht, und die Artikel danach wurden nicht geprüft.</translation>
    </message>
    <message>
        <source>Splitting %1 of %2 would create %3 of %4, more than the largest quantity that can be posted (2147483647). Nothing was posted for it and the products after it were not examined.</source>
        <translation>Das Aufteilen von %1 %2 ergäbe %3 %4, mehr als die größte buchbare Menge (2147483647). Dafür wurde nichts gebucht, und die Artikel danach wurden nicht geprüft.</translation>
    </message>
    <message>
        <source>Split through chains goes up at most %1 levels, and the chain above %2 is longer: %3 was not split from %4 or anything above it.</source>
        <translation>Das Aufteilen über Ketten geht höchstens %1 Ebenen nach oben, und die Kette über %2 ist länger: %3 wurde nicht aus %4 oder etwas darüber aufgeteilt.</translation>
    </message>
    <message>
        <source>The split texts of %1 go round in a loop (%2), so Split through chains went no further up that chain than %3. Change one of those split texts so that the chain has a top.</source>
        <translation>Die Aufteilungsangaben von %1 bilden einen Kreis (%2), daher ging das Aufteilen über Ketten in dieser Kette nicht weiter als bis %3. Ändern Sie eine dieser Aufteilungsangaben, damit die Kette ein oberes Ende hat.</translation>
    </message>
    <message>
        <source>Scanning Products</source>
        <translation>Artikel werden geprüft</translation>
    </message>
    <message>
        <source>Auto Split is already running on this company: %1. Nothing was posted; run Auto Split again when that run has finished.</source>
        <translation>Für diese Firma läuft bereits eine automatische Aufteilung: %1. Es wurde nichts gebucht; starten Sie die automatische Aufteilung erneut, wenn dieser Lauf beendet ist.</translation>
    </message>
    <message>
        <source>%1 Product would be split</source>
        <translation>%1 Artikel würde aufgeteilt</translation>
    </message>
    <message>
        <source>%1 Products would be split</source>
        <translation>%1 Artikel würden aufgeteilt</translation>
    </message>
    <message>
        <source>Auto Split</source>
        <translation>Automatische Aufteilung</translation>
    </message>
    <message>
        <source>This routine will find all products that have a negative stock level
and attempt to split enough parent stock to
bring their stock levels back up to zero or a positive amount.</source>
        <translation>Diese Funktion sucht alle Artikel mit negativem Lagerbestand
und versucht, genug Bestand der Ausgangsartikel aufzuteilen,
um ihren Lagerbestand wieder auf null oder einen positiven Wert zu bringen.</translation>
    </message>
    <message>
        <source>This routine will find all products that have a negative free stock level
and attempt to split enough parent stock to
bring their free stock levels back up to zero or a positive amount.</source>
        <translation>Diese Funktion sucht alle Artikel mit negativem freiem Bestand
und versucht, genug Bestand der Ausgangsartikel aufzuteilen,
um ihren freien Bestand wieder auf null oder einen positiven Wert zu bringen.</translation>
    </message>
    <message>
        <source>This routine will find all products that have a stock level
less than their reorder level and attempt to split enough parent stock to
bring their stock levels back up to their reorder level or higher.</source>
        <translation>Diese Funktion sucht alle Artikel, deren Lagerbestand
unter ihrem Mindestbestand liegt, und versucht, genug Bestand der Ausgangsartikel aufzuteilen,
um ihren Lagerbestand wieder auf den Mindestbestand oder darüber zu bringen.</translation>
    </message>
    <message>
        <source>This routine will find all products that have a free stock level
less than their reorder level and attempt to split enough parent stock to
bring their free stock levels back up to their reorder level or higher.</source>
        <translation>Diese Funktion sucht alle Artikel, deren freier Bestand
unter ihrem Mindestbestand liegt, und versucht, genug Bestand der Ausgangsartikel aufzuteilen,
um ihren freien Bestand wieder auf den Mindestbestand oder darüber zu bringen.</translation>
    </message>
    <message>
        <source>Are you sure that you want to run the Auto Split routine ?</source>
        <translation>Möchten Sie die automatische Aufteilung wirklich ausführen?</translation>
    </message>
    <message>
        <source>Parents that are short are first split from their own parents.</source>
        <translation>Ausgangsartikel mit zu wenig Bestand werden zuerst aus ihren eigenen Ausgangsartikeln aufgeteilt.</translation>
    </message>
    <message>
        <source>%1 Product was split</source>
        <translation>%1 Artikel wurde aufgeteilt</translation>
    </message>
    <message>
        <source>%1 Products were split</source>
        <translation>%1 Artikel wurden aufgeteilt</translation>
    </message>
    <message>
        <source>%1 and %2 more</source>
        <translation>%1 und %2 weitere</translation>
    </message>
    <message>
        <source>%1; passed over (no whole quantity in stock splits into whole units): %2</source>
        <translation>%1; übergangen (keine ganze Menge im Bestand ergibt ganze Einheiten): %2</translation>
    </message>
    <message>
        <source>An unexpected fault stopped the split: %1</source>
        <translation>Ein unerwarteter Fehler hat die Aufteilung abgebrochen: %1</translation>
    </message>
    <message>
        <source>An unexpected fault stopped the split.</source>
        <translation>Ein unerwarteter Fehler hat die Aufteilung abgebrochen.</translation>
    </message>
    <message>
        <source>of at least 1</source>
        <translation>von mindestens 1</translation>
    </message>
    <message>
        <source>of at least 1 and at most %1</source>
        <translation>von mindestens 1 und höchstens %1</translation>
    </message>
    <message>
        <source>Splitting Products</source>
        <translation>Artikel werden aufgeteilt</translation>
    </message>
    <message>
        <source>The product list does not say which stock records &quot;%1&quot; stands for, so nothing was posted. Refresh the product list (Menu, Refresh) and try again.</source>
        <translation>Die Artikelliste gibt nicht an, für welche Lagerdatensätze „%1“ steht, daher wurde nichts gebucht. Aktualisieren Sie die Artikelliste (Menü, Aktualisieren) und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>%1 is listed as splitting into itself, which would make stock out of nothing, so nothing was posted. Give it a split text that names another product, then refresh the product list.</source>
        <translation>%1 ist so eingetragen, dass es in sich selbst aufgeteilt wird, was Bestand aus dem Nichts erzeugen würde, daher wurde nichts gebucht. Geben Sie ihm eine Aufteilungsangabe mit einem anderen Artikel und aktualisieren Sie dann die Artikelliste.</translation>
    </message>
    <message>
        <source>The quantity to split must be a whole number %1, written with digits only.</source>
        <translation>Die aufzuteilende Menge muss eine ganze Zahl %1 sein, nur aus Ziffern geschrieben.</translation>
    </message>
    <message>
        <source>Splitting %1 of %2 would create %3 of %4. The quantity created must be a whole number %5, so enter a quantity that gives one.</source>
        <translation>Das Aufteilen von %1 %2 ergäbe %3 %4. Die entstehende Menge muss eine ganze Zahl %5 sein; geben Sie daher eine Menge ein, die eine solche ergibt.</translation>
    </message>
    <message>
        <source>unknown program</source>
        <translation>ein unbekanntes Programm</translation>
    </message>
    <message>
        <source>%1 has been posting to this company&apos;s stock for more than %2 seconds, so nothing was posted. Try again when it has finished.</source>
        <translation>%1 bucht seit mehr als %2 Sekunden in den Lagerbestand dieser Firma, daher wurde nichts gebucht. Versuchen Sie es erneut, wenn es fertig ist.</translation>
    </message>
    <message>
        <source>its Adjustment Out&apos;s details do not say what it was split into</source>
        <translation>die Angaben seines Lagerabgangs sagen nicht, worin aufgeteilt wurde</translation>
    </message>
    <message>
        <source>%1 (%2 of %3 into %4 of %5)</source>
        <translation>%1 (%2 %3 in %4 %5)</translation>
    </message>
    <message>
        <source> (%1)</source>
        <translation> (%1)</translation>
    </message>
    <message>
        <source>nothing of it was posted, so nothing was lost; its record would be closed.</source>
        <translation>davon wurde nichts gebucht, also ging nichts verloren; sein Eintrag würde geschlossen.</translation>
    </message>
    <message>
        <source>nothing of it had been posted, so nothing was lost; its record was closed.</source>
        <translation>davon war nichts gebucht worden, also ging nichts verloren; sein Eintrag wurde geschlossen.</translation>
    </message>
    <message>
        <source>both postings were made; its record would be closed.</source>
        <translation>beide Buchungen wurden vorgenommen; sein Eintrag würde geschlossen.</translation>
    </message>
    <message>
        <source>both postings had been made; its record was closed.</source>
        <translation>beide Buchungen waren vorgenommen worden; sein Eintrag wurde geschlossen.</translation>
    </message>
    <message>
        <source>the Adjustment Out was reversed; its record would be closed.</source>
        <translation>der Lagerabgang wurde storniert; sein Eintrag würde geschlossen.</translation>
    </message>
    <message>
        <source>the Adjustment Out had been reversed; its record was closed.</source>
        <translation>der Lagerabgang war storniert worden; sein Eintrag wurde geschlossen.</translation>
    </message>
    <message>
        <source>the Adjustment Out was posted without the Adjustment In; the Adjustment In would be posted.</source>
        <translation>der Lagerabgang wurde ohne den Lagerzugang gebucht; der Lagerzugang würde gebucht.</translation>
    </message>
    <message>
        <source>the Adjustment Out had been posted without the Adjustment In, which has now been posted.</source>
        <translation>der Lagerabgang war ohne den Lagerzugang gebucht worden, der nun gebucht wurde.</translation>
    </message>
    <message>
        <source>the Adjustment In was refused and the Adjustment Out not reversed; the reversal would be posted.</source>
        <translation>der Lagerzugang wurde abgelehnt und der Lagerabgang nicht storniert; die Stornierung würde gebucht.</translation>
    </message>
    <message>
        <source>the Adjustment In had been refused and the Adjustment Out not reversed; it has now been reversed.</source>
        <translation>der Lagerzugang war abgelehnt und der Lagerabgang nicht storniert worden; er wurde nun storniert.</translation>
    </message>
    <message>
        <source>the Adjustment Out had been posted without the Adjustment In; the Adjustment In was refused%1, so the Adjustment Out has been reversed.</source>
        <translation>der Lagerabgang war ohne den Lagerzugang gebucht worden; der Lagerzugang wurde abgelehnt%1, daher wurde der Lagerabgang storniert.</translation>
    </message>
    <message>
        <source>the Adjustment In is missing and the Adjustment Out could not be reversed%1. It is tried again at the next start; check the products in the accounts data.</source>
        <translation>der Lagerzugang fehlt, und der Lagerabgang konnte nicht storniert werden%1. Es wird beim nächsten Start erneut versucht; prüfen Sie die Artikel in den Buchhaltungsdaten.</translation>
    </message>
    <message>
        <source>it could not be finished%1; it is tried again at the next start.</source>
        <translation>sie konnte nicht abgeschlossen werden%1; es wird beim nächsten Start erneut versucht.</translation>
    </message>
    <message>
        <source>%1: %2</source>
        <translation>%1: %2</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; is missing, so the postings alone were searched for interrupted splits.</source>
        <translation>Das Aufteilungsjournal „%1“ fehlt, daher wurden nur die Buchungen nach unterbrochenen Aufteilungen durchsucht.</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; is a folder, so the postings alone were searched for interrupted splits.%2</source>
        <translation>Das Aufteilungsjournal „%1“ ist ein Ordner, daher wurden nur die Buchungen nach unterbrochenen Aufteilungen durchsucht.%2</translation>
    </message>
    <message>
        <source> It was put aside as &quot;%1&quot;.</source>
        <translation> Es wurde als „%1“ beiseitegelegt.</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; is empty, so the postings alone were searched for interrupted splits.</source>
        <translation>Das Aufteilungsjournal „%1“ ist leer, daher wurden nur die Buchungen nach unterbrochenen Aufteilungen durchsucht.</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; could not be read (%2), so the postings alone were searched for interrupted splits.%3</source>
        <translation>Das Aufteilungsjournal „%1“ konnte nicht gelesen werden (%2), daher wurden nur die Buchungen nach unterbrochenen Aufteilungen durchsucht.%3</translation>
    </message>
    <message>
        <source>The split journal &quot;%1&quot; could not be read (%2), so the postings alone were searched for interrupted splits.</source>
        <translation>Das Aufteilungsjournal „%1“ konnte nicht gelesen werden (%2), daher wurden nur die Buchungen nach unterbrochenen Aufteilungen durchsucht.</translation>
    </message>
    <message>
        <source>Finishing Interrupted Splits</source>
        <translation>Unterbrochene Aufteilungen werden abgeschlossen</translation>
    </message>
    <message>
        <source>its quantity is not a whole number that can be posted again</source>
        <translation>ihre Menge ist keine ganze Zahl, die erneut gebucht werden kann</translation>
    </message>
    <message>
        <source>1 split that had been interrupted before all of its postings were made</source>
        <translation>1 Aufteilung, die unterbrochen wurde, bevor alle ihre Buchungen vorgenommen waren</translation>
    </message>
    <message>
        <source>%1 splits that had been interrupted before all of their postings were made</source>
        <translation>%1 Aufteilungen, die unterbrochen wurden, bevor alle ihre Buchungen vorgenommen waren</translation>
    </message>
    <message>
        <source>Stock Split found %1. Nothing has been posted now; a recovery would do this:</source>
        <translation>Stock Split hat %1 gefunden. Es wurde jetzt nichts gebucht; eine Wiederherstellung würde Folgendes tun:</translation>
    </message>
    <message>
        <source>Stock Split found %1:</source>
        <translation>Stock Split hat %1 gefunden:</translation>
    </message>
    <message>
        <source>%1 No interrupted splits were found in them.</source>
        <translation>%1 Darin wurden keine unterbrochenen Aufteilungen gefunden.</translation>
    </message>
    <message>
        <source>The interrupted splits could not all be finished now: %1 They are tried again at the next start.</source>
        <translation>Die unterbrochenen Aufteilungen konnten jetzt nicht alle abgeschlossen werden: %1 Sie werden beim nächsten Start erneut versucht.</translation>
    </message>
    <message>
        <source>The accounts data is not open. Open the company data and try again.</source>
        <translation>Die Buchhaltungsdaten sind nicht geöffnet. Öffnen Sie die Firmendaten und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The product %1 is no longer in the accounts data. Nothing was posted. %2</source>
        <translation>Der Artikel %1 ist nicht mehr in den Buchhaltungsdaten. Es wurde nichts gebucht. %2</translation>
    </message>
    <message>
        <source>it is now empty</source>
        <translation>sie ist jetzt leer</translation>
    </message>
    <message>
        <source>it now reads &quot;%1&quot;</source>
        <translation>sie lautet jetzt „%1“</translation>
    </message>
    <message>
        <source>The split information of %1 has changed in the accounts data since the product list was read: %2. Nothing was posted. %3</source>
        <translation>Die Aufteilungsangabe von %1 hat sich in den Buchhaltungsdaten geändert, seit die Artikelliste gelesen wurde: %2. Es wurde nichts gebucht. %3</translation>
    </message>
    <message>
        <source>The product list is read again now; split again once it shows the product as it is.</source>
        <translation>Die Artikelliste wird jetzt neu gelesen; teilen Sie erneut auf, sobald sie den Artikel so zeigt, wie er ist.</translation>
    </message>
    <message>
        <source>Refresh the product list, then split again.</source>
        <translation>Aktualisieren Sie die Artikelliste und teilen Sie dann erneut auf.</translation>
    </message>
    <message>
        <source>The posting %1 of %2 cannot be written in the import layout: %3. Nothing was written.</source>
        <translation>Die Buchung %1 von %2 kann nicht im Importformat geschrieben werden: %3. Es wurde nichts geschrieben.</translation>
    </message>
    <message>
        <source>its stock code %1 is longer than %2 characters</source>
        <translation>ihre Artikelnummer %1 ist länger als %2 Zeichen</translation>
    </message>
    <message>
        <source>its reference %1 is longer than %2 characters</source>
        <translation>ihre Referenz %1 ist länger als %2 Zeichen</translation>
    </message>
    <message>
        <source>its details are longer than %1 characters</source>
        <translation>ihre Angaben sind länger als %1 Zeichen</translation>
    </message>
    <message>
        <source>its quantity %1 does not fit 8 digits and 2 decimals</source>
        <translation>ihre Menge %1 passt nicht in 8 Stellen und 2 Nachkommastellen</translation>
    </message>
    <message>
        <source>its cost price %1 does not fit 8 digits and 2 decimals</source>
        <translation>ihr Einstandspreis %1 passt nicht in 8 Stellen und 2 Nachkommastellen</translation>
    </message>
    <message>
        <source>%1 of %2 (pair %3)</source>
        <translation>%1 vom %2 (Paar %3)</translation>
    </message>
    <message>
        <source>Undo Split</source>
        <translation>Aufteilung rückgängig machen</translation>
    </message>
    <message>
        <source>Are you sure that you want to undo %1 ?</source>
        <translation>Möchten Sie %1 wirklich rückgängig machen?</translation>
    </message>
    <message>
        <source>This posts an Adjustment Out of %1 %2 and an Adjustment In of %3 %4 under the next split reference, with the details &quot;%5&quot;.</source>
        <translation>Dabei werden ein Lagerabgang von %1 %2 und ein Lagerzugang von %3 %4 unter der nächsten Aufteilungsreferenz gebucht, mit den Angaben „%5“.</translation>
    </message>
    <message>
        <source>The next split number could not be stored, so nothing was posted: every split needs a number of its own, and a number that is not stored would be handed out again. %1 Then split again.</source>
        <translation>Die nächste Aufteilungsnummer konnte nicht gespeichert werden, daher wurde nichts gebucht: Jede Aufteilung braucht eine eigene Nummer, und eine nicht gespeicherte Nummer würde erneut vergeben. %1 Teilen Sie dann erneut auf.</translation>
    </message>
    <message>
        <source>The next split number could not be taken: %1 kept the split numbers of this company for more than %2 seconds. Nothing was posted; try again in a moment.</source>
        <translation>Die nächste Aufteilungsnummer konnte nicht vergeben werden: %1 hat die Aufteilungsnummern dieser Firma länger als %2 Sekunden belegt. Es wurde nichts gebucht; versuchen Sie es gleich noch einmal.</translation>
    </message>
    <message>
        <source>Stock Split Error</source>
        <translation>Stock Split – Fehler</translation>
    </message>
    <message>
        <source>ERROR - Adjustment Out Failed</source>
        <translation>FEHLER – Lagerabgang fehlgeschlagen</translation>
    </message>
    <message>
        <source>ERROR - Adjustment In Failed</source>
        <translation>FEHLER – Lagerzugang fehlgeschlagen</translation>
    </message>
    <message>
        <source>SERIOUS ERROR - Adjustment In Failed and Adjustment Out could not be Reversed</source>
        <translation>SCHWERER FEHLER – Lagerzugang fehlgeschlagen und Lagerabgang konnte nicht storniert werden</translation>
    </message>
    <message>
        <source>ERROR - Stock Split Failed</source>
        <translation>FEHLER – Aufteilung fehlgeschlagen</translation>
    </message>
    <message>
        <source>ERROR - Not Enough Stock.</source>
        <translation>FEHLER – Nicht genug Bestand.</translation>
    </message>
    <message>
        <source>ERROR - Invalid Quantity</source>
        <translation>FEHLER – Ungültige Menge</translation>
    </message>
    <message>
        <source>ERROR - Undo Refused</source>
        <translation>FEHLER – Rückgängigmachen abgelehnt</translation>
    </message>
    <message>
        <source>ERROR - Auto Split Stopped</source>
        <translation>FEHLER – Automatische Aufteilung angehalten</translation>
    </message>
    <message>
        <source>Current Stock Level for %1 is %2</source>
        <translation>Aktueller Lagerbestand von %1: %2</translation>
    </message>
    <message>
        <source>The accounts data is not open, so no stock adjustment of %1 could be posted. Open the company data and try again.</source>
        <translation>Die Buchhaltungsdaten sind nicht geöffnet, daher konnte keine Lagerbuchung für %1 vorgenommen werden. Öffnen Sie die Firmendaten und versuchen Sie es erneut.</translation>
    </message>
    <message>
        <source>The stock code %1 is not in the accounts data.</source>
        <translation>Die Artikelnummer %1 ist nicht in den Buchhaltungsdaten.</translation>
    </message>
    <message>
        <source>The split could not be recorded before its postings, so nothing was posted. %1</source>
        <translation>Die Aufteilung konnte vor ihren Buchungen nicht festgehalten werden, daher wurde nichts gebucht. %1</translation>
    </message>
    <message>
        <source>The Adjustment Out of %1 %2 was reversed, so the stock is as it was before.</source>
        <translation>Der Lagerabgang von %1 %2 wurde storniert, der Bestand ist also wie vorher.</translation>
    </message>
    <message>
        <source>The accounts data holds no split pair %1, so nothing was posted.</source>
        <translation>Die Buchhaltungsdaten enthalten kein Aufteilungspaar %1, daher wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>%1 was reversed when it was posted: its Adjustment In was refused and the Adjustment Out put back, so there is nothing to undo. Nothing was posted.</source>
        <translation>%1 wurde beim Buchen storniert: Sein Lagerzugang wurde abgelehnt und der Lagerabgang zurückgebucht, es gibt also nichts rückgängig zu machen. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>%1 was cut short before its Adjustment In was posted. It is finished at the next start of the program (or by stocksplit-cli recover); undo it once it is done. Nothing was posted.</source>
        <translation>%1 wurde unterbrochen, bevor sein Lagerzugang gebucht war. Es wird beim nächsten Programmstart (oder mit stocksplit-cli recover) abgeschlossen; machen Sie es danach rückgängig. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>%1 has already been undone by pair %2. Nothing was posted.</source>
        <translation>%1 wurde bereits durch Paar %2 rückgängig gemacht. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>The product %1 of %2 is no longer in the accounts data, so the split cannot be taken back. Nothing was posted.</source>
        <translation>Der Artikel %1 von %2 ist nicht mehr in den Buchhaltungsdaten, daher kann die Aufteilung nicht zurückgenommen werden. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>The quantities of %1 are not whole numbers that can be posted again, so it cannot be undone. Nothing was posted.</source>
        <translation>Die Mengen von %1 sind keine ganzen Zahlen, die erneut gebucht werden können, daher kann es nicht rückgängig gemacht werden. Es wurde nichts gebucht.</translation>
    </message>
    <message>
        <source>Undoing Split</source>
        <translation>Aufteilung wird rückgängig gemacht</translation>
    </message>
    <message>
        <source>%1 was undone by SPLIT%2</source>
        <translation>%1 wurde durch SPLIT%2 rückgängig gemacht</translation>
    </message>
    <message>
        <source>No split number could be taken, so nothing was posted. %1</source>
        <translation>Es konnte keine Aufteilungsnummer vergeben werden, daher wurde nichts gebucht. %1</translation>
    </message>
    <message>
        <source>The split of %1 of %2 into %3 of %4</source>
        <translation>Die Aufteilung von %1 von %2 in %3 von %4</translation>
    </message>
    <message>
        <source>The stock of %1 changed again while Auto Split worked out its split, so nothing of it was posted. Run Auto Split again.</source>
        <translation>Der Bestand von %1 hat sich erneut geändert, während die automatische Aufteilung ihre Aufteilung berechnete; daher wurde davon nichts gebucht. Führen Sie die automatische Aufteilung erneut aus.</translation>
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
        <translation>Preis</translation>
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
        <source>Stock transactions for the accounts package&apos;s import (*.csv)</source>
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
        <source>The file &quot;%1&quot; could not be written (%2). Nothing was written; check the folder and the free space, then export again.</source>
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
    <name>tryton</name>
    <message>
        <source>The data path &quot;%1&quot; is not a Tryton address. Write it as tryton://HOST:PORT/DATABASE (or trytons:// for HTTPS).</source>
        <translation>Der Datenpfad „%1“ ist keine Tryton-Adresse. Schreiben Sie ihn als tryton://HOST:PORT/DATABASE (oder trytons:// für HTTPS).</translation>
    </message>
    <message>
        <source>The Tryton server at %1 is not on this computer, and tryton:// would send the password over the network unencrypted. Use trytons://%1 (HTTPS) instead.</source>
        <translation>Der Tryton-Server unter %1 ist nicht auf diesem Computer, und tryton:// würde das Passwort unverschlüsselt über das Netzwerk senden. Verwenden Sie stattdessen trytons://%1 (HTTPS).</translation>
    </message>
    <message>
        <source>The Tryton database %1 needs a sign-in, and no user name was given. Sign in with your Tryton user name and password.</source>
        <translation>Die Tryton-Datenbank %1 erfordert eine Anmeldung, und es wurde kein Benutzername angegeben. Melden Sie sich mit Ihrem Tryton-Benutzernamen und Passwort an.</translation>
    </message>
    <message>
        <source>The Tryton database %1 has no warehouse to keep the stock in.</source>
        <translation>Die Tryton-Datenbank %1 hat kein Lager, in dem der Bestand geführt werden kann.</translation>
    </message>
    <message>
        <source>The Tryton database %1 has no warehouse with the code &quot;%2&quot;.</source>
        <translation>Die Tryton-Datenbank %1 hat kein Lager mit dem Code „%2“.</translation>
    </message>
    <message>
        <source>The Tryton database %1 cannot be used by Stock Split: %2 Check that the stocksplit module is activated in it.</source>
        <translation>Die Tryton-Datenbank %1 kann von Stock Split nicht verwendet werden: %2 Prüfen Sie, ob das Modul stocksplit darin aktiviert ist.</translation>
    </message>
    <message>
        <source>The Tryton server at %1 does not answer (%2). Check that it is running and that the data path names it, then try again.</source>
        <translation>Der Tryton-Server unter %1 antwortet nicht (%2). Prüfen Sie, ob er läuft und der Datenpfad ihn nennt, und versuchen Sie es dann erneut.</translation>
    </message>
    <message>
        <source>The Tryton server at %1 gave an answer that is not JSON-RPC (HTTP status %2). Check that the data path names a Tryton server and its database.</source>
        <translation>Der Tryton-Server unter %1 hat eine Antwort gegeben, die kein JSON-RPC ist (HTTP-Status %2). Prüfen Sie, ob der Datenpfad einen Tryton-Server und seine Datenbank nennt.</translation>
    </message>
    <message>
        <source>The Tryton server at %1 has no database &quot;%2&quot;. Check the data path.</source>
        <translation>Der Tryton-Server unter %1 hat keine Datenbank „%2“. Prüfen Sie den Datenpfad.</translation>
    </message>
    <message>
        <source>The user name or the password is not right for the Tryton database %1. Check both (letter case counts in the password) and sign in again.</source>
        <translation>Benutzername oder Passwort sind für die Tryton-Datenbank %1 nicht richtig. Prüfen Sie beides (im Passwort zählt die Groß- und Kleinschreibung) und melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The Tryton server at %1 took the sign-in of %2 and then refused it. Sign in again.</source>
        <translation>Der Tryton-Server unter %1 hat die Anmeldung von %2 angenommen und dann abgelehnt. Melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The Tryton server at %1 no longer accepts the sign-in of %2 (the session ended). Sign in again.</source>
        <translation>Der Tryton-Server unter %1 nimmt die Anmeldung von %2 nicht mehr an (die Sitzung ist beendet). Melden Sie sich erneut an.</translation>
    </message>
    <message>
        <source>The Tryton server at %1 refused the request: %2</source>
        <translation>Der Tryton-Server unter %1 hat die Anfrage abgelehnt: %2</translation>
    </message>
    <message>
        <source>The transaction type %1 for stock code %2 is neither 1 (Adjustment In) nor 2 (Adjustment Out).</source>
        <translation>Die Buchungsart %1 für die Artikelnummer %2 ist weder 1 (Lagerzugang) noch 2 (Lagerabgang).</translation>
    </message>
    <message>
        <source>The quantity %1 for stock code %2 is not a number above 0.</source>
        <translation>Die Menge %1 für die Artikelnummer %2 ist keine Zahl über 0.</translation>
    </message>
    <message>
        <source>The reference %1 is longer than %2 characters.</source>
        <translation>Die Referenz %1 ist länger als %2 Zeichen.</translation>
    </message>
    <message>
        <source>The details %1 are longer than %2 characters.</source>
        <translation>Die Angaben %1 sind länger als %2 Zeichen.</translation>
    </message>
    <message>
        <source>The date %1 for stock code %2 is not a date.</source>
        <translation>Das Datum %1 für die Artikelnummer %2 ist kein Datum.</translation>
    </message>
    <message>
        <source>The cost price %1 for stock code %2 is not a number of 0 or more.</source>
        <translation>Der Einstandspreis %1 für die Artikelnummer %2 ist keine Zahl ab 0.</translation>
    </message>
    <message>
        <source>The company data was opened for reading only, so no posting can be made.</source>
        <translation>Die Firmendaten wurden nur zum Lesen geöffnet, daher kann nichts gebucht werden.</translation>
    </message>
    <message>
        <source>This posting has already been sent; a new adjustment needs a new posting.</source>
        <translation>Diese Buchung wurde bereits gesendet; eine neue Lagerbuchung braucht eine neue Buchung.</translation>
    </message>
    <message>
        <source>The posting has no item; add an item before sending it.</source>
        <translation>Die Buchung hat keine Position; fügen Sie vor dem Senden eine Position hinzu.</translation>
    </message>
    <message>
        <source>The posting has no stock code.</source>
        <translation>Die Buchung hat keine Artikelnummer.</translation>
    </message>
    <message>
        <source>The item&apos;s stock code %1 is not the header&apos;s stock code %2.</source>
        <translation>Die Artikelnummer %1 der Position ist nicht die Artikelnummer %2 des Kopfes.</translation>
    </message>
    <message>
        <source>The Tryton server answered the pair with &quot;%1&quot;, which the add-on does not know.</source>
        <translation>Der Tryton-Server hat auf das Paar mit „%1“ geantwortet, was die Erweiterung nicht kennt.</translation>
    </message>
    <message>
        <source>The Tryton server gave the split number %1, which is not from 1 to 999.</source>
        <translation>Der Tryton-Server hat die Aufteilungsnummer %1 vergeben, die nicht zwischen 1 und 999 liegt.</translation>
    </message>
    <message>
        <source>The Tryton server answered %1 of the %2 pairs sent, which the add-on cannot read.</source>
        <translation>Der Tryton-Server hat auf %1 der %2 gesendeten Paare geantwortet; das kann das Add-on nicht lesen.</translation>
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

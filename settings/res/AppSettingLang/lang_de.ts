<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CAdvanceIconSet</name>
    <message>
        <source>Set Application Names and Icons</source>
        <translation>Anwendungsnamen und Symbole festlegen</translation>
    </message>
    <message>
        <source>Icon</source>
        <translation>Symbol</translation>
    </message>
    <message>
        <source>Application Name</source>
        <translation>Anwendungsname</translation>
    </message>
    <message>
        <source>Change Icon</source>
        <translation>Symbol ändern</translation>
    </message>
    <message>
        <source>Click Here</source>
        <translation>Hier klicken</translation>
    </message>
    <message>
        <source>Open Image</source>
        <translation>Bild öffnen</translation>
    </message>
    <message>
        <source>png Images (*.png )</source>
        <translation>PNG-Bilder (*.png )</translation>
    </message>
</context>
<context>
    <name>CAuthentication</name>
    <message>
        <source>Activate Presentation Mode</source>
        <translation>Präsentationsmodus aktivieren</translation>
    </message>
    <message>
        <source>Authentication Mode</source>
        <translation>Anmeldeverfahren</translation>
    </message>
    <message>
        <source>Database Based</source>
        <translation>Über die Datenbank</translation>
    </message>
    <message>
        <source>Active Directory</source>
        <translation>Active Directory</translation>
    </message>
    <message>
        <source>Active Directory Settings</source>
        <translation>Active-Directory-Einstellungen</translation>
    </message>
    <message>
        <source>Active Directory Domain</source>
        <translation>Active-Directory-Domäne</translation>
    </message>
    <message>
        <source>Group Based</source>
        <translation>Nach Gruppe</translation>
    </message>
    <message>
        <source>OU Based</source>
        <translation>Nach OU</translation>
    </message>
    <message>
        <source>Tessalo Group / OU</source>
        <translation>Tessalo-Gruppe / OU</translation>
    </message>
    <message>
        <source>Active Directory Group / OU</source>
        <translation>Active-Directory-Gruppe / OU</translation>
    </message>
    <message>
        <source>Moderator</source>
        <translation>Moderator</translation>
    </message>
    <message>
        <source>Participant</source>
        <translation>Teilnehmer</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source> Group / OU</source>
        <translation> Gruppe / OU</translation>
    </message>
    <message>
        <source>Kindly reboot the server for impact.</source>
        <translation>Bitte starten Sie den Server neu, damit die Änderung wirksam wird.</translation>
    </message>
    <message>
        <source>Do you want to proceed?</source>
        <translation>Möchten Sie fortfahren?</translation>
    </message>
    <message>
        <source>Value can not be blank.</source>
        <translation>Der Wert darf nicht leer sein.</translation>
    </message>
    <message>
        <source>Please Select atleast one option from GroupBased and OUBased.</source>
        <translation>Bitte wählen Sie mindestens eine der Optionen „Nach Gruppe“ und „Nach OU“.</translation>
    </message>
    <message>
        <source>Preferences are updated. Please reboot the system.</source>
        <translation>Die Einstellungen wurden gespeichert. Bitte starten Sie das System neu.</translation>
    </message>
</context>
<context>
    <name>CLANSetting</name>
    <message>
        <source>IP Address</source>
        <translation>IP-Adresse</translation>
    </message>
    <message>
        <source>Subnet Mask</source>
        <translation>Subnetzmaske</translation>
    </message>
    <message>
        <source>Default Gateway</source>
        <translation>Standardgateway</translation>
    </message>
    <message>
        <source>DNS Server1</source>
        <translation>DNS-Server 1</translation>
    </message>
    <message>
        <source>DNS Server2</source>
        <translation>DNS-Server 2</translation>
    </message>
    <message>
        <source>Apply Settings</source>
        <translation>Einstellungen übernehmen</translation>
    </message>
    <message>
        <source>There is a problem to apply network settings.</source>
        <translation>Die Netzwerkeinstellungen konnten nicht übernommen werden.</translation>
    </message>
</context>
<context>
    <name>CMainWindow</name>
    <message>
        <source>LAN Settings</source>
        <translation>LAN-Einstellungen</translation>
    </message>
    <message>
        <source>Room Name/ Code</source>
        <translation>Raumname/ -code</translation>
    </message>
    <message>
        <source>Configurations</source>
        <translation>Konfiguration</translation>
    </message>
    <message>
        <source>System Controls</source>
        <translation>Systemsteuerung</translation>
    </message>
    <message>
        <source>Wallpaper</source>
        <translation>Hintergrundbild</translation>
    </message>
    <message>
        <source>Third Party Apps</source>
        <translation>Fremdanwendungen</translation>
    </message>
    <message>
        <source>Authentication</source>
        <translation>Anmeldung</translation>
    </message>
    <message>
        <source>Wifi</source>
        <translation>WLAN</translation>
    </message>
    <message>
        <source>ShutDown</source>
        <translation>Herunterfahren</translation>
    </message>
    <message>
        <source>Reboot</source>
        <translation>Neustart</translation>
    </message>
    <message>
        <source>SETTINGS</source>
        <translation>EINSTELLUNGEN</translation>
    </message>
    <message>
        <source>Wifi module is not available.</source>
        <translation>Das WLAN-Modul ist nicht vorhanden.</translation>
    </message>
    <message>
        <source>Please Wait</source>
        <translation>Bitte warten</translation>
    </message>
</context>
<context>
    <name>CRegionalLang</name>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Select Language</source>
        <translation>Sprache wählen</translation>
    </message>
    <message>
        <source>Current language set to </source>
        <translation>Die Sprache ist jetzt </translation>
    </message>
</context>
<context>
    <name>CRoomSettings</name>
    <message>
        <source>Room Code, Room Name Settings</source>
        <translation>Einstellungen für Raumcode und Raumname</translation>
    </message>
    <message>
        <source>Show Room Name on wallpaper</source>
        <translation>Raumnamen auf dem Hintergrundbild zeigen</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Activate Room Code</source>
        <translation>Raumcode aktivieren</translation>
    </message>
    <message>
        <source>Always Show on Wallpaper</source>
        <translation>Immer auf dem Hintergrundbild zeigen</translation>
    </message>
    <message>
        <source>Room Code Refresh Time (minutes)</source>
        <translation>Raumcode erneuern nach (Minuten)</translation>
    </message>
    <message>
        <source>Show Date Time on wallpaper</source>
        <translation>Datum und Uhrzeit auf dem Hintergrundbild zeigen</translation>
    </message>
    <message>
        <source>Show Room Name/ Code on Second Display also (Dual Display only)</source>
        <translation>Raumname/ -code auch auf dem zweiten Bildschirm zeigen (nur mit zwei Bildschirmen)</translation>
    </message>
    <message>
        <source>Note: Room Name/ Code will be shown only if they are active</source>
        <translation>Hinweis: Raumname/ -code werden nur gezeigt, wenn sie aktiviert sind</translation>
    </message>
    <message>
        <source>Enabling a Custom Name require DNS server configuration, If you have DNS server in place then only use this function. Do you want to enable custom name feature?</source>
        <translation>Ein eigener Name setzt einen eingerichteten DNS-Server voraus; nutzen Sie diese Funktion nur, wenn ein DNS-Server vorhanden ist. Möchten Sie eigene Namen aktivieren?</translation>
    </message>
</context>
<context>
    <name>CSCControl</name>
    <message>
        <source>You can not read network config file.</source>
        <translation>Die Netzwerkkonfigurationsdatei kann nicht gelesen werden.</translation>
    </message>
    <message>
        <source>There is a problem to apply network settings.</source>
        <translation>Die Netzwerkeinstellungen konnten nicht übernommen werden.</translation>
    </message>
    <message>
        <source>Prefrences not updated.</source>
        <translation>Die Einstellungen wurden nicht gespeichert.</translation>
    </message>
    <message>
        <source>Prefrences updated successfully, please reboot the system.</source>
        <translation>Die Einstellungen wurden gespeichert, bitte starten Sie das System neu.</translation>
    </message>
</context>
<context>
    <name>CSettingAuthentication</name>
    <message>
        <source>User Name</source>
        <translation>Benutzername</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Login</source>
        <translation>Anmelden</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;table&gt;&lt;tr&gt;&lt;td nowrap&gt;Please provide a location to start&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;table&gt;&lt;tr&gt;&lt;td nowrap&gt;Bitte geben Sie einen Startort an&lt;/td&gt;&lt;/tr&gt;&lt;/table&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>SETTING AUTHENTICATION</source>
        <translation>ANMELDUNG ZU DEN EINSTELLUNGEN</translation>
    </message>
    <message>
        <source>Unable to connect to database.</source>
        <translation>Keine Verbindung zur Datenbank.</translation>
    </message>
</context>
<context>
    <name>CSqlite</name>
    <message>
        <source>Unable to create and open connection with database.</source>
        <translation>Die Verbindung zur Datenbank kann nicht hergestellt werden.</translation>
    </message>
    <message>
        <source>Unable to execute command.</source>
        <translation>Der Befehl kann nicht ausgeführt werden.</translation>
    </message>
</context>
<context>
    <name>CThirdPartyApp</name>
    <message>
        <source>Add Application exe files</source>
        <translation>Programmdateien (.exe) hinzufügen</translation>
    </message>
    <message>
        <source>Install Applications</source>
        <translation>Anwendungen installieren</translation>
    </message>
    <message>
        <source>Advance</source>
        <translation>Erweitert</translation>
    </message>
    <message>
        <source>Select Application</source>
        <translation>Anwendung wählen</translation>
    </message>
    <message>
        <source>Exe Files (*.exe )</source>
        <translation>Programmdateien (*.exe )</translation>
    </message>
</context>
<context>
    <name>CVolumeSetting</name>
    <message>
        <source>Volume Control</source>
        <translation>Lautstärke</translation>
    </message>
    <message>
        <source>Audio Devices</source>
        <translation>Audiogeräte</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Please Wait.It will take 30 seconds.</source>
        <translation>Bitte warten. Das dauert 30 Sekunden.</translation>
    </message>
    <message>
        <source>Prefrences updated successfully, please reboot the system.</source>
        <translation>Die Einstellungen wurden gespeichert, bitte starten Sie das System neu.</translation>
    </message>
</context>
<context>
    <name>cConfiguration</name>
    <message>
        <source>Collaboration Data Directory path</source>
        <translation>Ordner für Zusammenarbeitsdaten</translation>
    </message>
    <message>
        <source>Activate PIP Mode</source>
        <translation>Bild-im-Bild-Modus aktivieren</translation>
    </message>
    <message>
        <source>Activate System Log</source>
        <translation>Systemprotokoll aktivieren</translation>
    </message>
    <message>
        <source>Activate Media Mode</source>
        <translation>Medienmodus aktivieren</translation>
    </message>
    <message>
        <source>Enable Quick Client Access</source>
        <translation>Schnellen Client-Zugang aktivieren</translation>
    </message>
    <message>
        <source>Reset PIP Button</source>
        <translation>Bild-im-Bild-Taste zurücksetzen</translation>
    </message>
    <message>
        <source>Activate Energy Saver Mode</source>
        <translation>Energiesparmodus aktivieren</translation>
    </message>
    <message>
        <source>Do not start HDMI input on startup</source>
        <translation>HDMI-Eingang beim Start nicht öffnen</translation>
    </message>
    <message>
        <source>Prefrences updated successfully, please reboot the system.</source>
        <translation>Die Einstellungen wurden gespeichert, bitte starten Sie das System neu.</translation>
    </message>
    <message>
        <source>Choose Or Create Directory</source>
        <translation>Ordner wählen oder anlegen</translation>
    </message>
    <message>
        <source>Path is not correct</source>
        <translation>Der Pfad ist nicht richtig</translation>
    </message>
</context>
<context>
    <name>cSysCtrl</name>
    <message>
        <source>Audio</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>Display</source>
        <translation>Anzeige</translation>
    </message>
    <message>
        <source>Log Folder</source>
        <translation>Protokollordner</translation>
    </message>
    <message>
        <source>System Health</source>
        <translation>Systemzustand</translation>
    </message>
    <message>
        <source>Clock</source>
        <translation>Uhr</translation>
    </message>
    <message>
        <source>Task Manager</source>
        <translation>Task-Manager</translation>
    </message>
    <message>
        <source>Control Panel</source>
        <translation>Systemsteuerung</translation>
    </message>
    <message>
        <source>Language</source>
        <translation>Sprache</translation>
    </message>
    <message>
        <source>Log is not enabled, Please go to Configurations and enable it. Enable log in case you are facing any problem and want NUV support to help.</source>
        <translation>Das Protokoll ist nicht aktiviert. Bitte aktivieren Sie es unter „Konfiguration“. Aktivieren Sie das Protokoll, wenn ein Problem auftritt und der NUV-Support helfen soll.</translation>
    </message>
    <message>
        <source>Log is not enabled, Please go to Configurations and enable it. Enable log in case you are facing any problem and want Halden support to help.</source>
        <translation>Das Protokoll ist nicht aktiviert. Bitte aktivieren Sie es unter „Konfiguration“. Aktivieren Sie das Protokoll, wenn ein Problem auftritt und der Halden-Support helfen soll.</translation>
    </message>
    <message>
        <source>Please connect the USB drive to copy log files and press OK.</source>
        <translation>Bitte schließen Sie das USB-Laufwerk an, um die Protokolldateien zu kopieren, und drücken Sie OK.</translation>
    </message>
    <message>
        <source>Files successfully copied.</source>
        <translation>Die Dateien wurden kopiert.</translation>
    </message>
    <message>
        <source>Files not successfully copied.</source>
        <translation>Die Dateien wurden nicht kopiert.</translation>
    </message>
    <message>
        <source>USB Device not connected properly.</source>
        <translation>Das USB-Gerät ist nicht richtig angeschlossen.</translation>
    </message>
</context>
<context>
    <name>cSysHealth</name>
    <message>
        <source>Tessalo System Health</source>
        <translation>Tessalo-Systemzustand</translation>
    </message>
    <message>
        <source>Application List and Status</source>
        <translation>Anwendungen und ihr Zustand</translation>
    </message>
    <message>
        <source>Chat Server</source>
        <translation>Chat-Server</translation>
    </message>
    <message>
        <source>Media Player</source>
        <translation>Medienwiedergabe</translation>
    </message>
    <message>
        <source>Presentation Viewer</source>
        <translation>Präsentationsanzeige</translation>
    </message>
    <message>
        <source>Presentation Viewer iPAD/ Android</source>
        <translation>Präsentationsanzeige iPAD/ Android</translation>
    </message>
    <message>
        <source>File Sharing Server</source>
        <translation>Dateifreigabe-Server</translation>
    </message>
    <message>
        <source>Web Server</source>
        <translation>Webserver</translation>
    </message>
    <message>
        <source>Database Server</source>
        <translation>Datenbankserver</translation>
    </message>
    <message>
        <source>Share Screen Server</source>
        <translation>Bildschirmfreigabe-Server</translation>
    </message>
    <message>
        <source>Check Status</source>
        <translation>Zustand prüfen</translation>
    </message>
</context>
<context>
    <name>cWallpaper</name>
    <message>
        <source>Upload Wallpaper</source>
        <translation>Hintergrundbild hochladen</translation>
    </message>
    <message>
        <source>Import Wallpaper</source>
        <translation>Hintergrundbild importieren</translation>
    </message>
    <message>
        <source>Press Yes to scan and reload USB device for Wallpaper.
Press Cancel to see loaded files.</source>
        <translation>Drücken Sie „Ja“, um das USB-Gerät erneut nach Hintergrundbildern zu durchsuchen.
Drücken Sie „Abbrechen“, um die geladenen Dateien zu sehen.</translation>
    </message>
    <message>
        <source>Please connect the USB drive with wallpaper files and press OK.</source>
        <translation>Bitte schließen Sie das USB-Laufwerk mit den Hintergrundbildern an und drücken Sie OK.</translation>
    </message>
    <message>
        <source>Unable to mount the USB drive.Please check whether USB drive is connected properly or not.</source>
        <translation>Das USB-Laufwerk kann nicht eingebunden werden. Bitte prüfen Sie, ob es richtig angeschlossen ist.</translation>
    </message>
    <message>
        <source>Unable to find any supported wallpaper file. Please copy .png (lower case) file only to upload. Please check USB Device Name does not have any space in it.</source>
        <translation>Keine passende Bilddatei gefunden. Bitte kopieren Sie nur .png-Dateien (Kleinbuchstaben) zum Hochladen. Der Name des USB-Geräts darf keine Leerzeichen enthalten.</translation>
    </message>
    <message>
        <source>File is not supported.</source>
        <translation>Diese Datei wird nicht unterstützt.</translation>
    </message>
    <message>
        <source>Wallpaper is successfully uploaded. Please reboot the system.</source>
        <translation>Das Hintergrundbild wurde hochgeladen. Bitte starten Sie das System neu.</translation>
    </message>
    <message>
        <source>Wallpaper is not successfully uploaded.</source>
        <translation>Das Hintergrundbild wurde nicht hochgeladen.</translation>
    </message>
</context>
<context>
    <name>cWifi</name>
    <message>
        <source>On</source>
        <translation>Ein</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>Aus</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>Passwort</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>Übernehmen</translation>
    </message>
    <message>
        <source>Enable Internet</source>
        <translation>Internet freigeben</translation>
    </message>
    <message>
        <source>USB Creator</source>
        <translation>USB-Ersteller</translation>
    </message>
    <message>
        <source>Windows Client</source>
        <translation>Windows-Client</translation>
    </message>
    <message>
        <source>Mac Client</source>
        <translation>Mac-Client</translation>
    </message>
    <message>
        <source>Create</source>
        <translation>Erstellen</translation>
    </message>
    <message>
        <source>Channels</source>
        <translation>Kanäle</translation>
    </message>
    <message>
        <source>Unable to read SSID and Password.</source>
        <translation>SSID und Passwort können nicht gelesen werden.</translation>
    </message>
    <message>
        <source>Your Wi-Fi connection is disabled.</source>
        <translation>Ihre WLAN-Verbindung ist ausgeschaltet.</translation>
    </message>
    <message>
        <source>SSID must be of 4 to 8 charactors.</source>
        <translation>Die SSID muss 4 bis 8 Zeichen lang sein.</translation>
    </message>
    <message>
        <source>SSID can not contain space.</source>
        <translation>Die SSID darf keine Leerzeichen enthalten.</translation>
    </message>
    <message>
        <source>SSID does not match the criteria.
SSID must be alphanumeric.</source>
        <translation>Die SSID erfüllt die Vorgaben nicht.
Die SSID darf nur Buchstaben und Ziffern enthalten.</translation>
    </message>
    <message>
        <source>Password must be of 8 to 15 characters.</source>
        <translation>Das Passwort muss 8 bis 15 Zeichen lang sein.</translation>
    </message>
    <message>
        <source>Password can not contain space.</source>
        <translation>Das Passwort darf keine Leerzeichen enthalten.</translation>
    </message>
    <message>
        <source>Password does not match the criteria.
Password must be alphanumeric.</source>
        <translation>Das Passwort erfüllt die Vorgaben nicht.
Das Passwort darf nur Buchstaben und Ziffern enthalten.</translation>
    </message>
    <message>
        <source>Please configure the wifi first, then you can create a USB Client.</source>
        <translation>Bitte richten Sie zuerst das WLAN ein; dann können Sie einen USB-Client erstellen.</translation>
    </message>
    <message>
        <source>Please select atleast one option.</source>
        <translation>Bitte wählen Sie mindestens eine Option.</translation>
    </message>
    <message>
        <source>Please connect the USB drive to create USB client and press OK.</source>
        <translation>Bitte schließen Sie das USB-Laufwerk an, um den USB-Client zu erstellen, und drücken Sie OK.</translation>
    </message>
    <message>
        <source>USB Client is successfully created.</source>
        <translation>Der USB-Client wurde erstellt.</translation>
    </message>
</context>
</TS>

<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="de_DE">
<context>
    <name>CMainWindow</name>
    <message><source>Room Name</source><translation>Raumname</translation></message>
    <message><source>Nick Name</source><translation>Spitzname</translation></message>
    <message><source>Room Code</source><translation>Raumcode</translation></message>
    <message><source>User Name</source><translation>Benutzername</translation></message>
    <message><source>Password</source><translation>Passwort</translation></message>
    <message><source>Advance</source><translation>Erweitert</translation></message>
    <message><source>Login</source><translation>Anmelden</translation></message>
    <message><source>Logging...</source><translation>Anmeldung...</translation></message>
    <message><source>Settings</source><translation>Einstellungen</translation></message>
    <message><source>Features</source><translation>Funktionen</translation></message>
    <message><source>Display Me</source><translation>Mich zeigen</translation></message>
    <message><source>Step-In</source><translation>Einsteigen</translation></message>
    <message><source>Whiteboard</source><translation>Whiteboard</translation></message>
    <message><source>Participants</source><translation>Teilnehmer</translation></message>
    <message><source>ALERT</source><translation>HINWEIS</translation></message>
    <message><source>This name is not available.</source><translation>Dieser Name ist nicht verfügbar.</translation></message>
</context>
<context>
    <name>CNUVAlertWindow</name>
    <message><source>ALERT</source><translation>HINWEIS</translation></message>
</context>
<context>
    <name>CNUVMaster</name>
    <message><source>Login</source><translation>Anmelden</translation></message>
    <message><source>Network timed out.</source><translation>Zeitüberschreitung im Netzwerk.</translation></message>
</context>
</TS>

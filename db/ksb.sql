-- Schema of the room unit's database "ksb" (MariaDB 10.11 / MySQL).
--
-- The programs never create tables themselves: this file makes them.
-- Load it into an existing database:   mariadb ksb < db/ksb.sql
-- Every statement is safe to run again on a database that already has the
-- tables (existing tables and rows are left as they are).
--
-- The central and management builds of NUVApiServer open a database of their
-- own with the same tables (the central one is named "nuvstreaming"); load
-- this same file into that database.
--
-- Format: plain statements, each ending with ";" at the end of a line, and
-- whole-line "--" comments only (the test support splits the file that way).
--
-- Text columns that the programs fill are nullable: Qt binds a null QString
-- as NULL, and a log or login row must not be lost over that.

-- Accounts of the unit.
--  NUVPlayer: enters visitors (Active "Y", ModifyDate now()) and checks
--    account users with their group at the register handshake; a visitor's
--    ModifyDate is its last admission, and visitors unused for
--    [admission] visitor_expiry_days are removed with their XMPP account;
--    at [admission] max_visitor_accounts those admitted least recently and
--    not in the room make room for a new one.
--  Tessalo (settings login), TessaloSettings (its own login) and
--    NUVApiServer (command logins): count rows by AppLoginName and
--    Password = MD5(typed password).
--  NUVApiServer (presentation mode on) and TessaloSettings (after an address
--    change) drop the temporary accounts with AppUserID > 3.
-- AppUserID 1 to 3 are kept for the unit's fixed accounts (among them "su",
-- the settings account), which the installation creates with an explicit
-- AppUserID; rows entered by the programs therefore start at 4, so the
-- clean-up removes exactly the temporary accounts.
-- Password holds md5() of the password: 32 lower-case hexadecimal digits.
-- A login name may occur more than once (a visitor name with another
-- password gets a row of its own), so AppLoginName is not unique.
CREATE TABLE IF NOT EXISTS AppUserList (
  AppUserID    INT NOT NULL AUTO_INCREMENT,
  AppLoginName VARCHAR(255) NOT NULL,
  Password     CHAR(32) NOT NULL,
  Active       CHAR(1) NULL DEFAULT 'Y',
  ModifyDate   DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  PRIMARY KEY (AppUserID),
  KEY idx_AppUserList_login (AppLoginName, Password)
) ENGINE=InnoDB AUTO_INCREMENT=4 DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Group membership of the accounts, maintained by the administrator.
--  NUVPlayer: joins it to AppUserList on AppuserID = AppUserID and answers
--    the user's group at the register handshake: 4 staff, 9 participant
--    (rows with other groups are ignored).
CREATE TABLE IF NOT EXISTS AppUserGroups (
  AppuserID  INT NOT NULL,
  AppGroupID INT NOT NULL,
  PRIMARY KEY (AppuserID, AppGroupID),
  KEY idx_AppUserGroups_group (AppGroupID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Room logins.
--  NUVPlayer: empties the table at start (TRUNCATE), inserts a row with
--    Success 0 when a user registers, refreshes Location and ProcessDateTime
--    on later registrations, and refuses a name that has Success 1 (from any
--    address, unless the client proves it holds the name's current XMPP
--    password); a registration younger than two minutes
--    (ProcessDateTime > now() - 2 minutes) is left as it is.
--  Tessalo (the unit's own client): sets Success 1 on the user's rows when
--    the user comes online and deletes them when the user leaves; a row
--    with NewHolder 1 makes it drop its stored chat of that name first (and
--    set NewHolder 0).
-- Success: 0 registered, not yet confirmed; 1 online on the XMPP server.
-- NewHolder: 1 on the first row of a visitor name that had no room login
--    left: a new holder of the name, who gets nothing of the earlier one's.
CREATE TABLE IF NOT EXISTS UserLoggedIn (
  UserLoggedInID  INT NOT NULL AUTO_INCREMENT,
  UserName        VARCHAR(255) NULL,
  Location        VARCHAR(64) NULL,
  ProcessDateTime DATETIME NULL,
  Success         INT NOT NULL DEFAULT 0,
  NewHolder       INT NOT NULL DEFAULT 0,
  PRIMARY KEY (UserLoggedInID),
  KEY idx_UserLoggedIn_user (UserName, Success)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;
-- A table made before the column was.
ALTER TABLE UserLoggedIn ADD COLUMN IF NOT EXISTS NewHolder INT NOT NULL DEFAULT 0;

-- Usage log, one row per participant event; nothing in the system reads it.
--  Tessalo (the unit's own client): a row when a participant logs in or out
--    and when it starts or stops presenting (Comments "LoggedIn",
--    "LoggedOut", "Display Start", "Display Stop"; UserProfile "Staff",
--    "Participant" or empty; DeviceID 0; StartTime the event time and
--    EndTime "00:00:00").
--  NUVApiServer (management build): stores the rows that units report with
--    the "ProjectorLog" command, through the name projectorlog (view below).
CREATE TABLE IF NOT EXISTS ProjectorLog (
  ProjectorLogID INT NOT NULL AUTO_INCREMENT,
  UserName       VARCHAR(255) NULL,
  ActivityDate   DATE NULL,
  StartTime      TIME NULL,
  EndTime        TIME NULL,
  DeviceID       INT NOT NULL DEFAULT 0,
  PlayedType     VARCHAR(255) NULL,
  Comments       VARCHAR(255) NULL,
  UserProfile    VARCHAR(64) NULL,
  PRIMARY KEY (ProjectorLogID),
  KEY idx_ProjectorLog_date (ActivityDate)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Device inventory, maintained by the administrator.
--  NUVApiServer (every build): loads all rows with "SELECT *" and reads the
--    columns by position, so the column order below is fixed; admits an API
--    client whose address is a DeviceIP; stores the MAC address the API
--    client sends in MacAddress.
--  NUVApiServer (management build): wakes the devices whose StartTime
--    equals the time of day; StartTime is text "hh:mm:ss" and is matched as
--    text, to the second.
CREATE TABLE IF NOT EXISTS deviceinventory (
  DID         INT NOT NULL AUTO_INCREMENT,
  DeviceID    VARCHAR(255) NULL,
  DeviceName  VARCHAR(255) NULL,
  DeviceIP    VARCHAR(64) NULL,
  StartTime   VARCHAR(16) NULL,
  EndTime     VARCHAR(16) NULL,
  Remarks     VARCHAR(1024) NULL,
  UserName    VARCHAR(255) NULL,
  HostName    VARCHAR(255) NULL,
  ModifyDate  DATETIME NULL DEFAULT CURRENT_TIMESTAMP,
  DeviceGrpID INT NULL,
  Active      CHAR(1) NULL DEFAULT 'Y',
  MacAddress  VARCHAR(255) NULL,
  PRIMARY KEY (DID),
  KEY idx_deviceinventory_ip (DeviceIP),
  KEY idx_deviceinventory_start (StartTime)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- System report, one or more rows per inventoried device (deviceID_Fk = DID).
--  NUVApiServer (every build): creates a row (-1, empty texts, now) for every
--    inventoried device that has none, sets Network_status -1 on all rows at
--    start and 1 on a device's rows when its API client logs in.
--  NUVApiServer (management build): writes HD_Status, CPU_Status and Version
--    as the units report them and reads Version for the update check.
-- No foreign key to deviceinventory: the server keeps devices whose
-- inventory row has gone until it restarts and still creates report rows
-- for them.
CREATE TABLE IF NOT EXISTS tbl_sys_report (
  SysReportID       INT NOT NULL AUTO_INCREMENT,
  deviceID_Fk       INT NOT NULL,
  Network_status    INT NOT NULL DEFAULT -1,
  HD_Status         VARCHAR(255) NULL,
  CPU_Status        VARCHAR(255) NULL,
  Version           VARCHAR(255) NULL,
  Last_Updated_Time DATETIME NULL,
  PRIMARY KEY (SysReportID),
  KEY idx_tbl_sys_report_device (deviceID_Fk)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Room units that the central API server links to, maintained by the
-- administrator.
--  NUVApiServer (central build): reads all rows with "SELECT *" at start and
--    takes the unit address from the third column, so EncoderIP must stay
--    third.
CREATE TABLE IF NOT EXISTS encoderlist (
  EncoderID   INT NOT NULL AUTO_INCREMENT,
  EncoderName VARCHAR(255) NULL,
  EncoderIP   VARCHAR(64) NULL,
  PRIMARY KEY (EncoderID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Update packages, maintained by the administrator.
--  NUVApiServer (management build): the update check reads the PackageName
--    of the package selected for a device.
CREATE TABLE IF NOT EXISTS autoupdate (
  AUpdID      INT NOT NULL AUTO_INCREMENT,
  PackageName VARCHAR(255) NULL,
  PRIMARY KEY (AUpdID)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- Packages selected for devices (AUpdID_FK = autoupdate.AUpdID), maintained
-- by the administrator; a device may have several rows.
--  NUVApiServer (management build): the update check takes, per device_ip,
--    the selection with the largest AUpdID_FK.
CREATE TABLE IF NOT EXISTS tbl_autoupdate_selected (
  AUpdSelID INT NOT NULL AUTO_INCREMENT,
  AUpdID_FK INT NOT NULL,
  device_ip VARCHAR(64) NOT NULL,
  PRIMARY KEY (AUpdSelID),
  KEY idx_tbl_autoupdate_selected_ip (device_ip, AUpdID_FK)
) ENGINE=InnoDB DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci;

-- The management build of NUVApiServer names two of the tables above with
-- other letter case: DeviceInventory in its device lookups and projectorlog
-- for the usage log. Table names are case-sensitive on Linux
-- (lower_case_table_names = 0), so there these views make both names reach
-- the one table (both views are updatable and insertable). Where names are
-- not case-sensitive the other name already is the table, and creating the
-- view is skipped: the server would otherwise wait on its own table lock.
SET @ksb_alias_view = IF(@@lower_case_table_names = 0, 'CREATE SQL SECURITY INVOKER VIEW IF NOT EXISTS DeviceInventory AS SELECT * FROM deviceinventory', 'DO 0');
PREPARE ksb_alias_stmt FROM @ksb_alias_view;
EXECUTE ksb_alias_stmt;
DEALLOCATE PREPARE ksb_alias_stmt;

SET @ksb_alias_view = IF(@@lower_case_table_names = 0, 'CREATE SQL SECURITY INVOKER VIEW IF NOT EXISTS projectorlog AS SELECT * FROM ProjectorLog', 'DO 0');
PREPARE ksb_alias_stmt FROM @ksb_alias_view;
EXECUTE ksb_alias_stmt;
DEALLOCATE PREPARE ksb_alias_stmt;
SET @ksb_alias_view = NULL;

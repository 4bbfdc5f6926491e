-- Types of the view columns that SQLite reports without a declared type (computed values).
-- The data layer reads a field's type from its declared column type, and from this map when
-- there is none: dates 'DATETIME', booleans 'BOOLEAN', money 'CURRENCY', whole numbers
-- 'INTEGER', texts 'TEXT'. A name has one type in every view that gives it.
CREATE TABLE COLUMNTYPES (
  COLUMNNAME TEXT PRIMARY KEY COLLATE NOCASE,
  TYPENAME   TEXT COLLATE NOCASE
);

INSERT INTO COLUMNTYPES (COLUMNNAME, TYPENAME) VALUES
  ('Full Name', 'TEXT'),         -- USERBRIEF
  ('CURRSTATE', 'TEXT'),         -- TITLEDUSER
  ('ATYPE', 'TEXT'),             -- TITLEDUSERADDRESS
  ('SEQ', 'INTEGER'),            -- TITLEDLETTERS
  ('ID', 'INTEGER'),             -- USERHISTORYJOINED
  ('OPENTYPE', 'TEXT'),
  ('HISTDATE', 'DATETIME'),
  ('TITLE', 'TEXT'),
  ('ITEMTYPE', 'TEXT'),
  ('ITEMID', 'INTEGER'),
  ('USERID', 'INTEGER');

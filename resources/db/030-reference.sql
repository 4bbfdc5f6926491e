-- Constant rows the program relies on by id, and the reference lists it offers.

-- Ids 2 and 3 are looked up by title for the status bar: keep "Due" and "Over Due" exact.
INSERT INTO DISPUTESTATUS (STATUSID, TITLE) VALUES
  (1, 'On Track'),
  (2, 'Due'),
  (3, 'Over Due'),
  (4, 'On Hold'),
  (5, 'Resolved');

-- 1 is the default of a new dispute. The title follows "Dispute Resolved " in the history.
INSERT INTO RESOLVED (RESOLVEDID, TITLE) VALUES
  (1, 'Not Resolved'),
  (2, 'Favorably'),
  (3, 'Unfavorably');

-- A dispute waits in a queue for the letter named by the queue.
INSERT INTO QUEUE (QUEUEID, TITLE) VALUES
  (1, 'First Letter'),
  (2, 'Follow Up Letter'),
  (3, 'Demand Letter'),
  (4, 'FTC Letter'),
  (5, 'Consumer Statement'),
  (6, 'Resolved');

-- The letter printed when a dispute enters a queue: moving out of the first-letter queue
-- prints the first dispute letter, and so on. Queue 6 is entered with a letter only when
-- the dispute was resolved unfavorably and the consumer sends a statement.
-- Letters 1-6 are the creditor letters, 12 the positive-account letter, 13-15 the report
-- requests, 7-11 the dispute letters below.
INSERT INTO QUEUELETTERS (QUEUEID, LETTERID) VALUES
  (2, 7),   -- first dispute letter
  (3, 8),   -- follow-up letter
  (4, 9),   -- demand letter
  (5, 10),  -- complaint to the Federal Trade Commission
  (6, 11);  -- consumer statement

-- 1 is the default of a new positive account: only those are offered and may be deleted.
INSERT INTO POSACCTSTATUS (POSACCTSTATUSID, TITLE, SEQ) VALUES
  (1, 'Letter Not Printed', 1),
  (2, 'Letter Printed', 2);

INSERT INTO CREDITREPORTSECTION (CREDITREPORTSECTIONID, TITLE, SEQ) VALUES
  (1, 'Personal Information', 1),
  (2, 'Credit Accounts', 2),
  (3, 'Collection Accounts', 3),
  (4, 'Public Records', 4),
  (5, 'Inquiries', 5);

INSERT INTO POSITIVEACCOUNTTYPE (POSITIVEACCOUNTTYPEID, TITLE, SEQ) VALUES
  (1, 'Credit Card', 1),
  (2, 'Auto Loan', 2),
  (3, 'Mortgage', 3),
  (4, 'Student Loan', 4),
  (5, 'Personal Loan', 5),
  (6, 'Rent', 6),
  (7, 'Utility', 7),
  (8, 'Telephone or Cell Phone', 8),
  (9, 'Insurance', 9),
  (10, 'Other', 10);

-- Copies a consumer may enclose to prove who he is and where he lives.
INSERT INTO FORMSOFID (FORMSOFIDID, TITLE, SEQ) VALUES
  (1, 'Driver''s License', 1),
  (2, 'State Identification Card', 2),
  (3, 'Social Security Card', 3),
  (4, 'Passport', 4),
  (5, 'Utility Bill', 5),
  (6, 'Bank or Credit Card Statement', 6),
  (7, 'Pay Stub', 7),
  (8, 'W-2 Form', 8),
  (9, 'Insurance Statement', 9);

INSERT INTO STATE (STATEID, ABRV, NAME) VALUES
  (1, 'AK', 'Alaska'),
  (2, 'AL', 'Alabama'),
  (3, 'AR', 'Arkansas'),
  (4, 'AZ', 'Arizona'),
  (5, 'CA', 'California'),
  (6, 'CO', 'Colorado'),
  (7, 'CT', 'Connecticut'),
  (8, 'DC', 'District of Columbia'),
  (9, 'DE', 'Delaware'),
  (10, 'FL', 'Florida'),
  (11, 'GA', 'Georgia'),
  (12, 'HI', 'Hawaii'),
  (13, 'IA', 'Iowa'),
  (14, 'ID', 'Idaho'),
  (15, 'IL', 'Illinois'),
  (16, 'IN', 'Indiana'),
  (17, 'KS', 'Kansas'),
  (18, 'KY', 'Kentucky'),
  (19, 'LA', 'Louisiana'),
  (20, 'MA', 'Massachusetts'),
  (21, 'MD', 'Maryland'),
  (22, 'ME', 'Maine'),
  (23, 'MI', 'Michigan'),
  (24, 'MN', 'Minnesota'),
  (25, 'MO', 'Missouri'),
  (26, 'MS', 'Mississippi'),
  (27, 'MT', 'Montana'),
  (28, 'NC', 'North Carolina'),
  (29, 'ND', 'North Dakota'),
  (30, 'NE', 'Nebraska'),
  (31, 'NH', 'New Hampshire'),
  (32, 'NJ', 'New Jersey'),
  (33, 'NM', 'New Mexico'),
  (34, 'NV', 'Nevada'),
  (35, 'NY', 'New York'),
  (36, 'OH', 'Ohio'),
  (37, 'OK', 'Oklahoma'),
  (38, 'OR', 'Oregon'),
  (39, 'PA', 'Pennsylvania'),
  (40, 'RI', 'Rhode Island'),
  (41, 'SC', 'South Carolina'),
  (42, 'SD', 'South Dakota'),
  (43, 'TN', 'Tennessee'),
  (44, 'TX', 'Texas'),
  (45, 'UT', 'Utah'),
  (46, 'VA', 'Virginia'),
  (47, 'VT', 'Vermont'),
  (48, 'WA', 'Washington'),
  (49, 'WI', 'Wisconsin'),
  (50, 'WV', 'West Virginia'),
  (51, 'WY', 'Wyoming');

-- The three nationwide consumer reporting agencies, with the mailing addresses and phone
-- numbers they publish for report requests (RPT), disputes (DSP) and account information
-- (PST). All take mail, so dispute letters to them are printed.
INSERT INTO BUREAU (BUREAUID, NAME, URL, RPTMAIL,
                    RPTADDRESS, RPTCITY, RPTSTATEID, RPTZIP, RPTPHONE,
                    DSPADDRESS, DSPCITY, DSPSTATEID, DSPZIP, DSPPHONE,
                    PSTADDRESS, PSTCITY, PSTSTATEID, PSTZIP, PSTPHONE) VALUES
  (1, 'Equifax Information Services LLC', 'https://www.equifax.com', 1,
   'P.O. Box 740241', 'Atlanta', (SELECT STATEID FROM STATE WHERE ABRV = 'GA'), '30374', '866-349-5191',
   'P.O. Box 740256', 'Atlanta', (SELECT STATEID FROM STATE WHERE ABRV = 'GA'), '30374', '866-349-5191',
   'P.O. Box 740256', 'Atlanta', (SELECT STATEID FROM STATE WHERE ABRV = 'GA'), '30374', '866-349-5191'),
  (2, 'Experian', 'https://www.experian.com', 1,
   'P.O. Box 2002', 'Allen', (SELECT STATEID FROM STATE WHERE ABRV = 'TX'), '75013', '888-397-3742',
   'P.O. Box 4500', 'Allen', (SELECT STATEID FROM STATE WHERE ABRV = 'TX'), '75013', '888-397-3742',
   'P.O. Box 4500', 'Allen', (SELECT STATEID FROM STATE WHERE ABRV = 'TX'), '75013', '888-397-3742'),
  (3, 'TransUnion LLC', 'https://www.transunion.com', 1,
   'P.O. Box 1000', 'Chester', (SELECT STATEID FROM STATE WHERE ABRV = 'PA'), '19016', '800-888-4213',
   'P.O. Box 2000', 'Chester', (SELECT STATEID FROM STATE WHERE ABRV = 'PA'), '19016', '800-916-8800',
   'P.O. Box 2000', 'Chester', (SELECT STATEID FROM STATE WHERE ABRV = 'PA'), '19016', '800-916-8800');

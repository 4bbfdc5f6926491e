-- The letters the program ships and the views they are merged with.
--
-- Each view gives one row per item a letter lists, and on every row the consumer (name, the
-- current address, the previous address, Social Security number, date of birth, phone) and the
-- recipient's address block under the same names (RCPNAME, RCPCONTACT, RCPADDRESS, RCPCITY,
-- RCPSTATE, RCPZIP), so every template writes its sender and recipient blocks alike. The
-- addresses are outer joins: a consumer without a current address still gets a row, whose empty
-- address columns the letter's REQUIREDFIELDS report instead of a letter being printed.
-- The current address is the newest one marked current, the previous one the newest marked
-- previous (a bureau asks for it when the consumer moved in the last two years).

-- The consumer as every letter signs: the whole name, the current and previous addresses (the
-- newest marked so), Social Security number, date of birth and phone.
CREATE VIEW LETTERSENDER AS
SELECT U.USERID,
       TRIM(COALESCE(U.FIRSTNAME, '')
            || CASE WHEN TRIM(COALESCE(U.MIDDLENAME, '')) = '' THEN ''
                    ELSE ' ' || TRIM(U.MIDDLENAME) END
            || ' ' || COALESCE(U.LASTNAME, '')) AS FULLNAME,
       A.ADDRESS,
       A.CITY,
       S.ABRV AS STATE,
       A.ZIP,
       P.ADDRESS AS PREVADDRESS,
       P.CITY AS PREVCITY,
       PS.ABRV AS PREVSTATE,
       P.ZIP AS PREVZIP,
       U.SSN,
       U.BDATE,
       U.PHONE
FROM [USER] U
LEFT JOIN USERADDRESS A ON A.USERADDRESSID =
    (SELECT MAX(X.USERADDRESSID) FROM USERADDRESS X WHERE X.USERID = U.USERID AND X.ISCURRENT <> 0)
LEFT JOIN STATE S ON S.STATEID = A.STATEID
LEFT JOIN USERADDRESS P ON P.USERADDRESSID =
    (SELECT MAX(X.USERADDRESSID) FROM USERADDRESS X WHERE X.USERID = U.USERID AND X.ISPREVIOUS <> 0)
LEFT JOIN STATE PS ON PS.STATEID = P.STATEID;

-- The disputes Print Pending prints: one row per PRINTDISPS row. A letter is merged with the
-- condition USERBUREAUID=n AND LETTERID=n and scans the rows, one per dispute of that bureau
-- entering that queue. The recipient is the bureau's dispute address. ITEMNAME names the dispute
-- in the letter merge's warnings. FIRSTLETTERDATE is the day by which every dispute of the letter
-- had had its first letter printed (the latest of their first print dates), from which the
-- bureau's time to reinvestigate runs; empty when one of them has none.
CREATE VIEW PRINTUSERDISPUTE AS
SELECT PD.LETTERID,
       PD.USERBUREAUID,
       PD.USERDISPUTEITEMID,
       PD.CURRENTQID,
       D.USERID,
       SND.FULLNAME,
       SND.ADDRESS,
       SND.CITY,
       SND.STATE,
       SND.ZIP,
       SND.PREVADDRESS,
       SND.PREVCITY,
       SND.PREVSTATE,
       SND.PREVZIP,
       SND.SSN,
       SND.BDATE,
       SND.PHONE,
       UB.DSPBUREAUNAME AS RCPNAME,
       UB.DSPCONTACTNAME AS RCPCONTACT,
       UB.DSPADDRESS AS RCPADDRESS,
       UB.DSPCITY AS RCPCITY,
       RS.ABRV AS RCPSTATE,
       UB.DSPZIP AS RCPZIP,
       C.TITLE AS REPORTSECTION,
       D.ACCTNAME,
       D.ACCTNO,
       D.REASONLONG,
       D.CONSUMERSTATEMENT,
       D.DATEENTERED,
       TRIM(COALESCE(D.ACCTNAME, '') || ' ' || COALESCE(D.ACCTNO, '')) AS ITEMNAME,
       (SELECT CASE WHEN COUNT(F.PRINTED) = COUNT(*) THEN MAX(F.PRINTED) END
        FROM (SELECT (SELECT MIN(H.PRINTDATE)
                      FROM USERPRINTHISTITEM HI
                      JOIN USERPRINTHIST H ON H.USERPRINTHISTID = HI.USERPRINTHISTID
                      WHERE HI.ITEMTYPE = 'DISPUTE' AND HI.ITEMID = G.USERDISPUTEITEMID) AS PRINTED
              FROM PRINTDISPS G
              WHERE G.USERBUREAUID = PD.USERBUREAUID AND G.LETTERID = PD.LETTERID) F) AS FIRSTLETTERDATE
FROM PRINTDISPS PD
JOIN USERDISPUTEITEM D ON D.USERDISPUTEITEMID = PD.USERDISPUTEITEMID
LEFT JOIN USERBUREAU UB ON UB.USERBUREAUID = PD.USERBUREAUID
LEFT JOIN STATE RS ON RS.STATEID = UB.DSPSTATEID
JOIN LETTERSENDER SND ON SND.USERID = D.USERID
LEFT JOIN CREDITREPORTSECTION C ON C.CREDITREPORTSECTIONID = D.REPORTSECTIONID
ORDER BY PD.USERDISPUTEITEMID;

-- The creditor letters: the one row of the creditor communication wizard with its creditor
-- and consumer. Merged without a condition.
CREATE VIEW PRINTCREDITORCOMM AS
SELECT CC.USERCREDITORCOMMID,
       CC.USERID,
       CC.USERCREDITORID,
       CC.LETTERID,
       SND.FULLNAME,
       SND.ADDRESS,
       SND.CITY,
       SND.STATE,
       SND.ZIP,
       SND.PHONE,
       CR.NAME AS RCPNAME,
       CR.CONTACTNAME AS RCPCONTACT,
       CR.ADDRESS AS RCPADDRESS,
       CR.CITY AS RCPCITY,
       RS.ABRV AS RCPSTATE,
       CR.ZIP AS RCPZIP,
       CR.ACCNODESCR,
       CC.DEBTTOTAL,
       CC.OFFERPCT,
       CC.OFFERAMOUNT,
       CC.PAYMENTAMT,
       CC.INSTALLMENTS,
       CC.LASTBILLDATE,
       CC.CHARGEAMT,
       CC.RQSTREASON1,
       CC.RQSTREASON2
FROM USERCREDITORCOMM CC
LEFT JOIN USERCREDITOR CR ON CR.USERCREDITORID = CC.USERCREDITORID
LEFT JOIN STATE RS ON RS.STATEID = CR.STATEID
JOIN LETTERSENDER SND ON SND.USERID = CC.USERID;

-- The report requests: one row per user's bureau, merged with UserBureauId=n. The recipient is
-- the bureau's report-request address; FEE and the forms of identification are what the order
-- wizard stored on the bureau.
CREATE VIEW PRINTREPORTREQUEST AS
SELECT UB.USERBUREAUID,
       UB.USERID,
       SND.FULLNAME,
       SND.ADDRESS,
       SND.CITY,
       SND.STATE,
       SND.ZIP,
       SND.PREVADDRESS,
       SND.PREVCITY,
       SND.PREVSTATE,
       SND.PREVZIP,
       SND.SSN,
       SND.BDATE,
       SND.PHONE,
       UB.RPTBUREAUNAME AS RCPNAME,
       UB.RPTADDRESS AS RCPADDRESS,
       UB.RPTCITY AS RCPCITY,
       RS.ABRV AS RCPSTATE,
       UB.RPTZIP AS RCPZIP,
       UB.FEE,
       F1.TITLE AS FIRSTFORM,
       F2.TITLE AS SECONDFORM
FROM USERBUREAU UB
LEFT JOIN STATE RS ON RS.STATEID = UB.RPTSTATEID
LEFT JOIN FORMSOFID F1 ON F1.FORMSOFIDID = UB.FIRSTFORMID
LEFT JOIN FORMSOFID F2 ON F2.FORMSOFIDID = UB.SECONDFORMID
JOIN LETTERSENDER SND ON SND.USERID = UB.USERID;

-- The positive-account letter: one row per positive account and bureau of the same consumer,
-- merged with "UserPAccountId in (...) and UserBureauId=n" and scanning the accounts. The
-- recipient is the bureau's positive-information address. ITEMNAME names the account in the
-- letter merge's warnings.
CREATE VIEW PRINTPOSITIVEACCT AS
SELECT PA.USERPACCOUNTID,
       UB.USERBUREAUID,
       PA.USERID,
       SND.FULLNAME,
       SND.ADDRESS,
       SND.CITY,
       SND.STATE,
       SND.ZIP,
       SND.PREVADDRESS,
       SND.PREVCITY,
       SND.PREVSTATE,
       SND.PREVZIP,
       SND.SSN,
       SND.BDATE,
       SND.PHONE,
       UB.PSTBUREAUNAME AS RCPNAME,
       UB.PSTADDRESS AS RCPADDRESS,
       UB.PSTCITY AS RCPCITY,
       RS.ABRV AS RCPSTATE,
       UB.PSTZIP AS RCPZIP,
       PA.NAME AS ACCTNAME,
       PA.ADDRESS AS ACCTADDRESS,
       PA.CITY AS ACCTCITY,
       AS1.ABRV AS ACCTSTATE,
       PA.ZIP AS ACCTZIP,
       PA.PHONE AS ACCTPHONE,
       PA.ACCTNO,
       T.TITLE AS ACCTTYPE,
       TRIM(COALESCE(PA.NAME, '') || ' ' || COALESCE(PA.ACCTNO, '')) AS ITEMNAME
FROM USERPOSITIVEACCT PA
JOIN USERBUREAU UB ON UB.USERID = PA.USERID
LEFT JOIN STATE RS ON RS.STATEID = UB.PSTSTATEID
LEFT JOIN STATE AS1 ON AS1.STATEID = PA.STATEID
LEFT JOIN POSITIVEACCOUNTTYPE T ON T.POSITIVEACCOUNTTYPEID = PA.ACCTTYPEID
JOIN LETTERSENDER SND ON SND.USERID = PA.USERID
ORDER BY PA.NAME, PA.USERPACCOUNTID;

-- The computed columns; every other column keeps its table's type.
INSERT INTO COLUMNTYPES (COLUMNNAME, TYPENAME) VALUES
  ('FULLNAME', 'TEXT'),
  ('ITEMNAME', 'TEXT'),
  ('FIRSTLETTERDATE', 'DATETIME');

-- The letters. Ids are fixed: 1-6 choose the creditor wizard's page routes (1 reasons and
-- offer, 2 and 4 no questions, 3 a disputed charge, 5 reasons, offer and instalments, 6 a pay-off
-- amount), 7-11 are the letters of QUEUELETTERS, 12 the positive-account letter, 13-15 the
-- report requests of the order wizard. SECTIONID is the navigator group the letter belongs to.
-- REQUIREDFIELDS: one line COLUMN=what the warning lists when that column is empty.
INSERT INTO LETTER (LETTERID, SECTIONID, TITLE, SYSTEMLETTER, DATASET, PRINTITEMTYPE, REQUIREDFIELDS, BODY) VALUES
(1, 320, 'Hardship Settlement Offer', 1, 'PRINTCREDITORCOMM', 'CREDITOR',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
RCPADDRESS=The creditor''s address
RCPCITY=The city of the creditor''s address
RCPSTATE=The state of the creditor''s address
RCPZIP=The ZIP code of the creditor''s address
ACCNODESCR=The account number
RQSTREASON1=Your reason
DEBTTOTAL=The total debt
OFFERAMOUNT=The amount you offer',
 RESOURCEFILE('letters/01-hardship-settlement-offer.rtf')),
(2, 320, 'Debt Validation Request', 1, 'PRINTCREDITORCOMM', 'CREDITOR',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
RCPADDRESS=The creditor''s address
RCPCITY=The city of the creditor''s address
RCPSTATE=The state of the creditor''s address
RCPZIP=The ZIP code of the creditor''s address
ACCNODESCR=The account number',
 RESOURCEFILE('letters/02-debt-validation-request.rtf')),
(3, 320, 'Billing Error Dispute', 1, 'PRINTCREDITORCOMM', 'CREDITOR',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
RCPADDRESS=The creditor''s address
RCPCITY=The city of the creditor''s address
RCPSTATE=The state of the creditor''s address
RCPZIP=The ZIP code of the creditor''s address
ACCNODESCR=The account number
LASTBILLDATE=The date of the statement
CHARGEAMT=The amount of the disputed charge
RQSTREASON1=Why the charge is wrong',
 RESOURCEFILE('letters/03-billing-error-dispute.rtf')),
(4, 320, 'Account Closure Request', 1, 'PRINTCREDITORCOMM', 'CREDITOR',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
RCPADDRESS=The creditor''s address
RCPCITY=The city of the creditor''s address
RCPSTATE=The state of the creditor''s address
RCPZIP=The ZIP code of the creditor''s address
ACCNODESCR=The account number',
 RESOURCEFILE('letters/04-account-closure-request.rtf')),
(5, 320, 'Installment Payment Plan Offer', 1, 'PRINTCREDITORCOMM', 'CREDITOR',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
RCPADDRESS=The creditor''s address
RCPCITY=The city of the creditor''s address
RCPSTATE=The state of the creditor''s address
RCPZIP=The ZIP code of the creditor''s address
ACCNODESCR=The account number
RQSTREASON1=Your reason
DEBTTOTAL=The total debt
OFFERAMOUNT=The amount you offer
INSTALLMENTS=The number of installments
PAYMENTAMT=The amount of each payment',
 RESOURCEFILE('letters/05-installment-payment-plan-offer.rtf')),
(6, 320, 'Lump-Sum Payoff Offer', 1, 'PRINTCREDITORCOMM', 'CREDITOR',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
RCPADDRESS=The creditor''s address
RCPCITY=The city of the creditor''s address
RCPSTATE=The state of the creditor''s address
RCPZIP=The ZIP code of the creditor''s address
ACCNODESCR=The account number
OFFERAMOUNT=The amount you offer',
 RESOURCEFILE('letters/06-lump-sum-payoff-offer.rtf')),
(7, 310, 'First Dispute Letter', 1, 'PRINTUSERDISPUTE', 'DISPUTE',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s dispute address
RCPCITY=The city of the bureau''s dispute address
RCPSTATE=The state of the bureau''s dispute address
RCPZIP=The ZIP code of the bureau''s dispute address
ACCTNAME=The account name of a disputed item
ACCTNO=The account number of a disputed item
REASONLONG=Why the information of a disputed item is wrong',
 RESOURCEFILE('letters/07-first-dispute-letter.rtf')),
(8, 310, 'Follow-Up Dispute Letter', 1, 'PRINTUSERDISPUTE', 'DISPUTE',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s dispute address
RCPCITY=The city of the bureau''s dispute address
RCPSTATE=The state of the bureau''s dispute address
RCPZIP=The ZIP code of the bureau''s dispute address
ACCTNAME=The account name of a disputed item
ACCTNO=The account number of a disputed item
REASONLONG=Why the information of a disputed item is wrong',
 RESOURCEFILE('letters/08-follow-up-dispute-letter.rtf')),
(9, 310, 'Demand Letter', 1, 'PRINTUSERDISPUTE', 'DISPUTE',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s dispute address
RCPCITY=The city of the bureau''s dispute address
RCPSTATE=The state of the bureau''s dispute address
RCPZIP=The ZIP code of the bureau''s dispute address
ACCTNAME=The account name of a disputed item
ACCTNO=The account number of a disputed item
REASONLONG=Why the information of a disputed item is wrong',
 RESOURCEFILE('letters/09-demand-letter.rtf')),
(10, 310, 'Notice of Complaint (FTC Letter)', 1, 'PRINTUSERDISPUTE', 'DISPUTE',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s dispute address
RCPCITY=The city of the bureau''s dispute address
RCPSTATE=The state of the bureau''s dispute address
RCPZIP=The ZIP code of the bureau''s dispute address
ACCTNAME=The account name of a disputed item
ACCTNO=The account number of a disputed item
REASONLONG=Why the information of a disputed item is wrong',
 RESOURCEFILE('letters/10-notice-of-complaint.rtf')),
(11, 310, 'Consumer Statement Request', 1, 'PRINTUSERDISPUTE', 'DISPUTE',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s dispute address
RCPCITY=The city of the bureau''s dispute address
RCPSTATE=The state of the bureau''s dispute address
RCPZIP=The ZIP code of the bureau''s dispute address
ACCTNAME=The account name of a disputed item
ACCTNO=The account number of a disputed item
CONSUMERSTATEMENT=Your statement on a disputed item',
 RESOURCEFILE('letters/11-consumer-statement-request.rtf')),
(12, 330, 'Positive Account Letter', 1, 'PRINTPOSITIVEACCT', 'POSACCT',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s address for account information
RCPCITY=The city of the bureau''s address for account information
RCPSTATE=The state of the bureau''s address for account information
RCPZIP=The ZIP code of the bureau''s address for account information
ACCTNAME=The creditor of an account
ACCTNO=The account number of an account',
 RESOURCEFILE('letters/12-positive-account-letter.rtf')),
(13, 340, 'Free Report Request after a Denial of Credit', 1, 'PRINTREPORTREQUEST', 'BUREAU',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s report request address
RCPCITY=The city of the bureau''s report request address
RCPSTATE=The state of the bureau''s report request address
RCPZIP=The ZIP code of the bureau''s report request address',
 RESOURCEFILE('letters/13-free-report-after-denial.rtf')),
(14, 340, 'Free Annual Report Request', 1, 'PRINTREPORTREQUEST', 'BUREAU',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPNAME=The name of the bureau',
 RESOURCEFILE('letters/14-free-annual-report-request.rtf')),
(15, 340, 'Paid Report Request', 1, 'PRINTREPORTREQUEST', 'BUREAU',
'ADDRESS=Your current address
CITY=The city of your current address
STATE=The state of your current address
ZIP=The ZIP code of your current address
SSN=Your Social Security number
BDATE=Your date of birth
RCPADDRESS=The bureau''s report request address
RCPCITY=The city of the bureau''s report request address
RCPSTATE=The state of the bureau''s report request address
RCPZIP=The ZIP code of the bureau''s report request address
FEE=The fee you enclose',
 RESOURCEFILE('letters/15-paid-report-request.rtf'));
